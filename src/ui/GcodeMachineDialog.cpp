/*
 * Lets a person define, test, save and delete G-code machines. The settings hold the machines;
 * Reload copies them into machines_, whose order is that of the list rows, and ShowMachine puts
 * one into the form. Edits stay in the form until SaveMachine has checked and written them, after
 * which the list is read again and Changed tells the owner. A connection test leaves its result in
 * probe_, from which the controller's own values can be taken into the form; showing another
 * machine drops that result.
 */
#include "ui/GcodeMachineDialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "core/Labels.h"
#include "core/Numbers.h"
#include "machine/sim/GrblSimulator.h"
#include "ui/ApplyTexts.h"
#include "ui/Fonts.h"
#include "ui/MainWindow.h"
#include "ui/Widgets.h"

namespace plz::ui {
namespace {

// The field labels in the order of the form, with the field each one names.
const struct {
    // Object name of the label, by which SaveMachine finds it again to name a refused field.
    const char* Label;
    // First text of the label. ApplyControlTexts runs over it later, so messages read the label
    // itself and not this entry.
    const char* Caption;
    // What a refusal is matched against when SaveMachine looks for the label to quote.
    GcodeMachineField Field;
} Fields[] = {
    {"lblNomMachine", "Nom", GcodeMachineField::Name},
    {"lblCourseX", "Course X (mm)", GcodeMachineField::TravelX},
    {"lblCourseY", "Course Y (mm)", GcodeMachineField::TravelY},
    {"lblMargeCourse", "Marge (mm)", GcodeMachineField::TravelMargin},
    {"lblAvanceRapide", "Avance rapide (mm/min)", GcodeMachineField::RapidFeed},
    {"lblAvanceMaxi", "Avance de coupe maxi (mm/min)", GcodeMachineField::MaxFeed},
    {"lblPleineChauffe", "Pleine chauffe (S)", GcodeMachineField::HeatFullScale},
    {"lblMiseEnTemperature", "Mise en température (s)", GcodeMachineField::WarmUp},
    {"lblAxes", "Axes", GcodeMachineField::Axes},
    {"lblPort", "Port série", GcodeMachineField::Port},
    {"lblBauds", "Bauds", GcodeMachineField::Baud},
    {"lblAccelerationX", "Accélération X (mm/s²)", GcodeMachineField::AccelerationX},
    {"lblAccelerationY", "Accélération Y (mm/s²)", GcodeMachineField::AccelerationY},
    {"lblDeviationJonction", "Déviation de jonction (mm)", GcodeMachineField::JunctionDeviation},
    {"lblDistanceTours", "Distance entre les tours (mm)", GcodeMachineField::TowerDistance},
};
// The towers' distance, after the controller's motion.
constexpr int TowerDistanceField = 14;
// The controller's motion, from Fields[MotionFields] on.
constexpr int MotionFields = 11;
// Same order as Fields from MotionFields on and as the motion arrays in the methods below: entry 2
// is the junction deviation, Fields[13]. A change of order has to be made in all of them.
const char* const MotionEdits[] = {"txtAccelerationX", "txtAccelerationY", "txtDeviationJonction"};
// Entry k belongs to Fields[k + 1], because the name comes first there: entry 4, the highest
// cutting feed, is Fields[5]. The values arrays of ShowMachine, FieldsMachine and SaveMachine
// follow the same order.
const char* const NumberEdits[] = {"txtCourseX", "txtCourseY", "txtMargeCourse", "txtAvanceRapide", "txtAvanceMaxi",
                                   "txtPleineChauffe"};

// A read of a real port that finds nothing waits this long for a byte.
constexpr int SerialWaitMilliseconds = 5;

// A setting the controller did not report shows as "?", so that it is not mistaken for a zero.
QString SettingText(const std::map<int, double>& settings, int code) {
    const auto found = settings.find(code);
    return found == settings.end() ? QString("?") : QString::fromStdString(FormatNumber(found->second, ShortestDecimals, 0));
}

} // namespace

// Without ports given, the system's own list is used. The widgets are made and named first, then
// get their texts, then their contents.
GcodeMachineDialog::GcodeMachineDialog(MainWindow& window, QWidget* parent, const SerialPortEnumerator* ports)
    : QDialog(parent ? parent : &window), window_(window), ports_(ports ? ports : &systemPorts_) {
    // The port opener and the clock are borrowed together or not at all: a simulated controller
    // has to run on the same clock that the test measures its waiting by.
    if (window_.HasMachine() && window_.Machine().Grbl.OpenPort && window_.Machine().Grbl.Time) {
        OpenPort = window_.Machine().Grbl.OpenPort;
        Time = window_.Machine().Grbl.Time;
    } else {
        // Before the machine is open (the welcome window), the simulated
        // controller lives with the dialog: the same board the window offers.
        OpenPort = [this](const std::string& port, int baud) -> std::unique_ptr<SerialPort> {
            if (port == SimulatedGrblPortName) {
                // Built at the first opening and kept in the dialog, since the port returned below
                // only refers to it and the simulator has to outlive that port.
                if (!simulator_)
                    simulator_ =
                        std::make_unique<GrblSimulator>(ownClock_, GrblSimulatorSetupFor(SimulatedGrblMachine({})));
                return std::make_unique<SimulatedGrblPort>(*simulator_);
            }
            return std::make_unique<QtSerialPort>(port, baud, SerialWaitMilliseconds);
        };
        Time = &ownClock_;
    }
    setObjectName("frmMachinesGCode");
    setFont(PlainFont());
    auto* row = new QHBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName("lstMachinesGCode");
    // Under the list, what the connection test found: the form beside it
    // takes the dialog's height already.
    auto* left = new QVBoxLayout;
    left->addWidget(list_, 1);
    connectionResult_ = new QLabel(this);
    connectionResult_->setObjectName("lblResultatConnexion");
    connectionResult_->setWordWrap(true);
    connectionResult_->setFixedWidth(300);
    connectionResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    left->addWidget(connectionResult_);
    row->addLayout(left);

    auto* column = new QVBoxLayout;
    auto* form = new QFormLayout;
    name_ = Edit(this, "txtNomMachine");
    form->addRow(Label(this, Fields[0].Label, Fields[0].Caption), name_);
    // Runs over Fields[1] to Fields[6]: k = 0 pairs txtCourseX with lblCourseX, k = 5 pairs
    // txtPleineChauffe with lblPleineChauffe.
    for (int k = 0; k < 6; ++k) {
        numbers_[k] = Edit(this, NumberEdits[k]);
        form->addRow(Label(this, Fields[k + 1].Label, Fields[k + 1].Caption), numbers_[k]);
    }
    warmUp_ = Edit(this, "txtMiseEnTemperature");
    form->addRow(Label(this, Fields[7].Label, Fields[7].Caption), warmUp_);
    // Pairs the three edits with Fields[11] to Fields[13].
    for (int k = 0; k < 3; ++k) {
        motion_[k] = Edit(this, MotionEdits[k]);
        form->addRow(Label(this, Fields[MotionFields + k].Label, Fields[MotionFields + k].Caption), motion_[k]);
    }
    towers_ = Edit(this, "txtDistanceTours");
    // The picture of what is measured beside the field, so the form grows no higher.
    auto* towersRow = new QHBoxLayout;
    towersRow->addWidget(towers_, 1);
    towersRow->addWidget(TowerDistancePicture(this, "imgDistanceTours", 72));
    form->addRow(Label(this, Fields[TowerDistanceField].Label, Fields[TowerDistanceField].Caption), towersRow);
    // The usual sets offered, any four distinct letters typed.
    axes_ = EditableCombo(this, "comboAxes");
    axes_->addItems({QString::fromStdString(MachineAxes::Two().Letters()), QString::fromStdString(MachineAxes::Four().Letters()),
                     QStringLiteral("XYUV")});
    form->addRow(Label(this, Fields[8].Label, Fields[8].Caption), axes_);
    homes_ = Check(this, "chkPriseOrigine", "Prise d'origine ($H)");
    form->addRow(homes_);
    // The ports found, and room for a path of one the system does not list
    // (a pseudo-terminal, a socket).
    port_ = EditableCombo(this, "comboPort");
    port_->setInsertPolicy(QComboBox::NoInsert);
    port_->setMinimumWidth(280);
    auto* refresh = Button(this, "cmdRafraichirPorts", "Actualiser");
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(port_, 1);
    portRow->addWidget(refresh);
    form->addRow(Label(this, Fields[9].Label, Fields[9].Caption), portRow);
    baud_ = Combo(this, "comboBauds");
    for (int rate : GcodeBaudRates) baud_->addItem(QString::number(rate));
    form->addRow(Label(this, Fields[10].Label, Fields[10].Caption), baud_);
    auto* test = Button(this, "cmdTesterConnexion", "Tester la connexion");
    form->addRow(test);
    takeController_ = Button(this, "cmdValeursControleur", "Valeurs du contrôleur");
    form->addRow(takeController_);
    column->addLayout(form);

    auto* buttons = new QHBoxLayout;
    auto* create = Button(this, "cmdNouvelleMachine", "Nouvelle");
    auto* save = Button(this, "cmdEnregistrerMachine", "Enregistrer");
    auto* remove = Button(this, "cmdSupprimerMachine", "Supprimer");
    auto* close = Button(this, "cmdFermerMachines", "Fermer");
    for (QPushButton* b : {create, save, remove, close}) buttons->addWidget(b);
    column->addLayout(buttons);
    row->addLayout(column);

    connect(list_, &QListWidget::currentRowChanged, this, &GcodeMachineDialog::SelectMachine);
    connect(create, &QPushButton::clicked, this, &GcodeMachineDialog::NewMachine);
    connect(save, &QPushButton::clicked, this, &GcodeMachineDialog::SaveMachine);
    connect(remove, &QPushButton::clicked, this, &GcodeMachineDialog::DeleteMachine);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(takeController_, &QPushButton::clicked, this, &GcodeMachineDialog::TakeControllerMotion);
    connect(refresh, &QPushButton::clicked, this, &GcodeMachineDialog::RefreshPorts);
    connect(test, &QPushButton::clicked, this, &GcodeMachineDialog::TestConnection);

    // Finds the controls by their object names, so it comes after the last of them is made.
    ApplyControlTexts(this, objectName(), window_.Texts());
    // The ports are listed before a machine is shown, because ShowMachine looks up the machine's
    // port among them to show it with its caption.
    RefreshPorts();
    Reload({});
}

// Reads the machines from the settings again and shows the one named select. When no name matches,
// the first is shown, and with no machines at all the form is set up for a new one.
void GcodeMachineDialog::Reload(const QString& select) {
    machines_ = ReadGcodeMachines(window_.Settings()).Machines;
    // Clearing and refilling would otherwise report row changes to SelectMachine while list and
    // form are half changed. The machine is shown once, explicitly, at the end.
    const QSignalBlocker block(list_);
    list_->clear();
    int row = machines_.empty() ? -1 : 0;
    for (size_t k = 0; k < machines_.size(); ++k) {
        list_->addItem(QString::fromStdString(machines_[k].Name));
        if (QString::fromStdString(machines_[k].Name) == select) row = static_cast<int>(k);
    }
    list_->setCurrentRow(row);
    if (row >= 0)
        ShowMachine(machines_[static_cast<size_t>(row)]);
    else
        NewMachine();
}

// Row -1 means that nothing is selected; the form then stays as it is.
void GcodeMachineDialog::SelectMachine(int row) {
    if (row >= 0 && row < static_cast<int>(machines_.size())) ShowMachine(machines_[static_cast<size_t>(row)]);
}

// Puts the default values of a GcodeMachine in the form; nothing is stored before SaveMachine.
// With no row selected, DeleteMachine has nothing to act on.
void GcodeMachineDialog::NewMachine() {
    const QSignalBlocker block(list_);
    // The signal is blocked, so the form is filled by the next call alone.
    list_->setCurrentRow(-1);
    ShowMachine(GcodeMachine{});
    name_->setFocus();
}

// Overwrites the form, including edits not yet saved. The numbers go in by position, so the two
// arrays must keep the order of NumberEdits and MotionEdits.
void GcodeMachineDialog::ShowMachine(const GcodeMachine& m) {
    name_->setText(QString::fromStdString(m.Name));
    const float values[] = {m.TravelX, m.TravelY, m.TravelMargin, m.RapidFeed, m.MaxFeed, m.HeatFullScale};
    for (int k = 0; k < 6; ++k) numbers_[k]->setText(QString::fromStdString(FormatNumber(values[k], ShortestDecimals, 0)));
    warmUp_->setText(QString::number(m.WarmUpSeconds));
    const float motion[] = {m.AccelerationX, m.AccelerationY, m.JunctionDeviation};
    for (int k = 0; k < 3; ++k) motion_[k]->setText(QString::fromStdString(FormatNumber(motion[k], ShortestDecimals, 0)));
    towers_->setText(QString::fromStdString(FormatNumber(m.TowerDistance, ShortestDecimals, 0)));
    axes_->setCurrentText(QString::fromStdString(m.Axes.Letters()));
    homes_->setChecked(m.Homes);
    // A port found in the list is selected and shows its caption. One that is absent, such as an
    // unplugged adapter, keeps its name as plain text and so is not lost at the next save.
    const int listed = port_->findData(QString::fromStdString(m.Port));
    if (listed >= 0)
        port_->setCurrentIndex(listed);
    else
        port_->setEditText(QString::fromStdString(m.Port));
    baud_->setCurrentText(QString::number(m.Baud));
    // A test made for another machine says nothing of this one.
    probe_.reset();
    connectionResult_->clear();
    // Comes last, as it reads the name just filled in and must see that the old test is gone.
    UpdateTakeButton();
}

// Decides whether there are controller values to take. A completed test counts first, for whatever
// machine is in the form; without one, or after a failed one, the motion known from the cut tab's
// link is used.
void GcodeMachineDialog::UpdateTakeButton() {
    if (probe_ && probe_->End == GrblEnd::Completed) {
        // The button is enabled only if the reported settings give a machine at all, the same
        // condition TakeControllerMotion checks again.
        takeController_->setEnabled(WithControllerSettings(FieldsMachine(), probe_->Settings).has_value());
        return;
    }
    // Only for the machine the controller is connected as.
    const std::string name = name_->text().toStdString();
    const std::optional<GcodeMachine> controller =
        window_.HasMachine() ? window_.Machine().Grbl.ControllerMotion() : std::nullopt;
    // Names are compared without regard to case, so "Fil" matches "FIL"; an unnamed new machine
    // never matches.
    takeController_->setEnabled(controller && !name.empty() &&
                                QString::fromStdString(controller->Name).compare(QString::fromStdString(name),
                                                                                 Qt::CaseInsensitive) == 0);
}

// Gives the name to open, not the caption shown. Typing into the box can leave its index on an
// earlier entry, so the index counts only while the text still equals that entry's caption. Once a
// character is changed, the trimmed text itself is the port.
std::string GcodeMachineDialog::PortName() const {
    const QString typed = port_->currentText().trimmed();
    const int index = port_->currentIndex();
    if (index >= 0 && port_->itemText(index) == port_->currentText()) return port_->itemData(index).toString().toStdString();
    return typed.toStdString();
}

// Lists the ports again and keeps the one chosen. Its name has to be read before the list is
// cleared, since a listed entry's name is stored in the list.
void GcodeMachineDialog::RefreshPorts() {
    const QString kept = QString::fromStdString(PortName());
    const QSignalBlocker block(port_);
    port_->clear();
    for (const SerialPortEntry& entry : ports_->Ports())
        port_->addItem(QString::fromStdString(SerialPortCaption(entry)), QString::fromStdString(entry.Name));
    // Last, the simulated controller, to try the way to a machine without one.
    port_->addItem(QString::fromStdString(SimulatedGrblPortName + std::string(" \u2014 ") +
                                          window_.Texts().Labels(Lbl::SimulatedControllerName)),
                   QString::fromUtf8(SimulatedGrblPortName));
    // The first entry added to an empty box becomes the current one by itself. Setting the kept
    // text, even an empty one, undoes that, so no port is chosen that the person did not choose.
    const int listed = port_->findData(kept);
    if (listed >= 0)
        port_->setCurrentIndex(listed);
    else
        port_->setEditText(kept);
}

// Reads the form leniently, for comparing with a controller: a number that cannot be read leaves
// the default of GcodeMachine and nothing is reported. The towers' distance is not read, and the
// callers do not put it back in the form. SaveMachine reads the form strictly instead.
GcodeMachine GcodeMachineDialog::FieldsMachine() const {
    GcodeMachine m;
    m.Name = name_->text().toStdString();
    float* values[] = {&m.TravelX, &m.TravelY, &m.TravelMargin, &m.RapidFeed, &m.MaxFeed, &m.HeatFullScale};
    for (int k = 0; k < 6; ++k) {
        std::string text = numbers_[k]->text().trimmed().toStdString();
        if (IsDecimalNumber(text)) *values[k] = static_cast<float>(ParseNumber(text));
    }
    float* motion[] = {&m.AccelerationX, &m.AccelerationY, &m.JunctionDeviation};
    for (int k = 0; k < 3; ++k) {
        std::string text = motion_[k]->text().trimmed().toStdString();
        if (IsDecimalNumber(text)) *motion[k] = static_cast<float>(ParseNumber(text));
    }
    if (const std::optional<int> warmUp = ParseWarmUpSeconds(warmUp_->text().trimmed().toStdString()))
        m.WarmUpSeconds = *warmUp;
    m.Axes = MachineAxes(axes_->currentText().toStdString());
    m.Homes = homes_->isChecked();
    m.Port = PortName();
    m.Baud = baud_->currentText().toInt();
    return m;
}

// Writes a value in the same number format as ShowMachine, so taken values look like stored ones.
void GcodeMachineDialog::PutNumber(QLineEdit* edit, float value) {
    edit->setText(QString::fromStdString(FormatNumber(value, ShortestDecimals, 0)));
}

// Asks the controller on the chosen port who it is and shows its answer or the reason for the
// failure. Port and speed come from the form, so a machine can be tested before it is saved.
void GcodeMachineDialog::TestConnection() {
    const std::string port = PortName();
    const int baud = baud_->currentText().toInt();
    // Two links cannot share a port: the cut tab's link to it closes, and the
    // next procedure opens it again.
    if (window_.HasMachine()) {
        // The link is dropped only if it is open on this very port and no procedure is running; a
        // link to another port stays, and a running cut keeps its own.
        GrblConnection& grbl = window_.Machine().Grbl;
        if (grbl.Connected() && grbl.Chosen && grbl.Chosen->Port == port && !window_.Machine().Gate.Running())
            grbl.Drop();
    }
    // The probe blocks until it has ended, hence the waiting cursor. Each override needs its
    // restore, or the cursor stays changed for the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Kept as a member because the button for the controller's values works from it after this
    // method has returned.
    probe_ = ProbeGrblPort(OpenPort, port, baud, *Time, window_.Person());
    QApplication::restoreOverrideCursor();
    const LanguageSet& texts = window_.Texts();
    QString result;
    if (probe_->End == GrblEnd::Completed) {
        // The numbers below are those of the GRBL settings. If the controller sent no setting 130,
        // for example, {grblTravelX} becomes "?".
        const std::map<int, double>& settings = probe_->Settings;
        result = NamedQs(texts, "connectionFound.text");
        const std::pair<const char*, QString> values[] = {
            {"{version}", QString::fromStdString(probe_->Version)},
            {"{build}", QString::fromStdString(probe_->BuildInfo)},
            {"{grblTravelX}", SettingText(settings, 130)},
            {"{grblTravelY}", SettingText(settings, 131)},
            {"{feedX}", SettingText(settings, 110)},
            {"{feedY}", SettingText(settings, 111)},
            {"{accelerationX}", SettingText(settings, 120)},
            {"{accelerationY}", SettingText(settings, 121)},
            {"{deviation}", SettingText(settings, 11)},
            {"{homing}", SettingText(settings, 22)},
        };
        // A placeholder the text does not contain changes nothing, so a language may order them
        // freely or leave some out.
        for (const auto& [key, value] : values) result.replace(key, value);
    } else {
        result = NamedQs(texts, "connectionFailed.text") + " " + Qs(port) + ": " +
                 Qs(texts.Labels(probe_->ProblemLabel));
    }
    connectionResult_->setText(result);
    // A completed test can enable the button and a failed one can disable it, so it is judged anew
    // after both.
    UpdateTakeButton();
}

// Copies the controller's values into the form only; they are stored when the person saves. A
// completed test supplies travel, cutting feed, motion and homing, while the cut tab's link
// supplies the three motion values alone.
void GcodeMachineDialog::TakeControllerMotion() {
    if (probe_ && probe_->End == GrblEnd::Completed) {
        // Worked out from the form as it is now, so edits made since the test are taken into
        // account.
        const std::optional<GcodeMachine> taken = WithControllerSettings(FieldsMachine(), probe_->Settings);
        if (!taken) return;
        // Positions 0, 1 and 4 are the travels and the highest cutting feed. Margin, rapid feed
        // and heat scale, at 2, 3 and 5, stay as typed.
        PutNumber(numbers_[0], taken->TravelX);
        PutNumber(numbers_[1], taken->TravelY);
        PutNumber(numbers_[4], taken->MaxFeed);
        PutNumber(motion_[0], taken->AccelerationX);
        PutNumber(motion_[1], taken->AccelerationY);
        PutNumber(motion_[2], taken->JunctionDeviation);
        homes_->setChecked(taken->Homes);
        UpdateTakeButton();
        return;
    }
    const std::optional<GcodeMachine> controller =
        window_.HasMachine() ? window_.Machine().Grbl.ControllerMotion() : std::nullopt;
    // The enabled state stands for the comparison of names made in UpdateTakeButton. A click
    // cannot reach a disabled button, but a direct call can.
    if (!controller || !takeController_->isEnabled()) return;
    const float motion[] = {controller->AccelerationX, controller->AccelerationY, controller->JunctionDeviation};
    for (int k = 0; k < 3; ++k) motion_[k]->setText(QString::fromStdString(FormatNumber(motion[k], ShortestDecimals, 0)));
}

// Reads the form strictly, from top to bottom, and stops at the first value refused. Nothing is
// written until the whole machine has passed; on false the form still holds what was typed, ready
// to be corrected.
bool GcodeMachineDialog::SaveMachine() {
    GcodeMachine m;
    m.Name = name_->text().toStdString();
    float* values[] = {&m.TravelX, &m.TravelY, &m.TravelMargin, &m.RapidFeed, &m.MaxFeed, &m.HeatFullScale};
    // Holds the first refusal and ends the loops. If the rapid feed at k = 3 is no number,
    // Fields[4] gives RapidFeed, and the later checks leave that answer in place.
    GcodeMachineField refused = GcodeMachineField::None;
    for (int k = 0; k < 6 && refused == GcodeMachineField::None; ++k) {
        std::string text = numbers_[k]->text().trimmed().toStdString();
        if (IsDecimalNumber(text))
            *values[k] = static_cast<float>(ParseNumber(text));
        else
            refused = Fields[k + 1].Field;
    }
    // Parsed even after an earlier refusal, but it may only report its own field if none was
    // refused before.
    const std::optional<int> warmUp = ParseWarmUpSeconds(warmUp_->text().trimmed().toStdString());
    if (warmUp)
        m.WarmUpSeconds = *warmUp;
    else if (refused == GcodeMachineField::None)
        refused = GcodeMachineField::WarmUp;
    float* motion[] = {&m.AccelerationX, &m.AccelerationY, &m.JunctionDeviation};
    // Skipped after a refusal. Otherwise k = 1 that is no number refuses Fields[12], the
    // acceleration in Y.
    for (int k = 0; k < 3 && refused == GcodeMachineField::None; ++k) {
        std::string text = motion_[k]->text().trimmed().toStdString();
        if (IsDecimalNumber(text))
            *motion[k] = static_cast<float>(ParseNumber(text));
        else
            refused = Fields[MotionFields + k].Field;
    }
    if (refused == GcodeMachineField::None) {
        std::string text = towers_->text().trimmed().toStdString();
        if (IsDecimalNumber(text))
            m.TowerDistance = static_cast<float>(ParseNumber(text));
        else
            refused = GcodeMachineField::TowerDistance;
    }
    m.Axes = MachineAxes(axes_->currentText().trimmed().toStdString());
    m.Homes = homes_->isChecked();
    m.Port = PortName();
    m.Baud = baud_->currentText().toInt();
    // Judged only once every number has been read: a field that was refused would still hold its
    // default here and be checked as if it had been typed.
    if (refused == GcodeMachineField::None) refused = CheckGcodeMachineField(m);
    if (refused != GcodeMachineField::None) {
        for (const auto& f : Fields) {
            if (f.Field != refused) continue;
            // Takes the words from the label on screen, so the message names the field in the
            // language the person sees.
            const std::string caption = findChild<QLabel*>(f.Label)->text().toStdString();
            window_.Person().ShowText(window_.Texts().Messages.Text(Msg::GcodeValueRefused) + "\n" + caption,
                                      MessageIcon::Warning, window_.Texts().Messages.Title(Msg::GcodeValueRefused));
        }
        return false;
    }
    // A failed write returns before the list is read again and before Changed, so neither the
    // typed values nor the owner's list is touched. Only the machine itself is passed: after a
    // change of name, the entry under the former name is not removed here.
    if (!WriteGcodeMachine(window_.Settings(), m)) {
        window_.Person().ShowMessage(Msg::SettingsNotWritten, MessageIcon::Error);
        return false;
    }
    savedName_ = m.Name;
    // Reads back what was stored and selects it by name, which also puts a new machine in the
    // list.
    Reload(QString::fromStdString(m.Name));
    // Called after the write, because a listener such as the cut tab reads the machines from the
    // settings again.
    if (Changed) Changed();
    return true;
}

// Deletes the selected row's machine under its stored name, whatever has been typed in the name
// field since. Without a selection, as after NewMachine, nothing happens.
void GcodeMachineDialog::DeleteMachine() {
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(machines_.size())) return;
    if (!DeleteGcodeMachine(window_.Settings(), machines_[static_cast<size_t>(row)].Name)) {
        window_.Person().ShowMessage(Msg::SettingsNotWritten, MessageIcon::Error);
        return;
    }
    // The deleted name is gone, so the first remaining machine is shown, or an empty form after
    // the last one.
    Reload({});
    if (Changed) Changed();
}

} // namespace plz::ui
