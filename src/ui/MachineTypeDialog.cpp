/*
 * Lets the person choose between two machine models and set the distance between the towers. The
 * constructor fills the controls from the main window's current machine and settings, so the
 * window must have opened its machine first. Validate then stores the distance, applies the
 * checked model and tells the window after each change. The work is done directly on the window's
 * own machine and settings, so a distance already stored stays even if the model step then fails.
 */
#include "ui/MachineTypeDialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/Labels.h"
#include "core/Messages.h"
#include "core/Numbers.h"

#include "machine/interpolator/Initialisation.h"
#include "settings/MachineType.h"
#include "ui/ApplyTexts.h"
#include "ui/Fonts.h"
#include "ui/MainWindow.h"
#include "ui/Widgets.h"

namespace plz::ui {
namespace {

// The models the dialog offers, by their option index. The third model known
// to the settings has no calibration of its own, so it is not offered.
const char* const ModelCaptions[] = {"Plenzor - v1", "Plenzor - v1.2"};

} // namespace

MachineTypeDialog::MachineTypeDialog(MainWindow& window, QWidget* parent)
    : QDialog(parent ? parent : &window, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), window_(window) {
    setObjectName("frmParametres");
    setFont(PlainFont());
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* frame = Frame(this, "frameType", "Type");
    auto* frameColumn = new QVBoxLayout(frame);
    options_ = new QButtonGroup(frame);
    options_->setObjectName("optTypeMachine");
    // The bound must follow the length of ModelCaptions. The index k names the option and picks
    // its caption, and the same numbering is used to check the current model below.
    for (int k = 0; k < 2; ++k)
        frameColumn->addWidget(Option(frame, ArrayName("optTypeMachine", k), ModelCaptions[k], options_, k));
    column->addWidget(frame);
    auto* towersRow = new QHBoxLayout;
    towersRow->addWidget(Label(this, "lblDistanceToursType", "Distance entre les tours (mm)"));
    towers_ = Edit(this, "txtDistanceToursType");
    towers_->setMaximumWidth(80);
    towers_->setText(QString::fromStdString(FormatNumber(window_.Machine().TowerDistance, ShortestDecimals, 0)));
    towersRow->addWidget(towers_);
    column->addLayout(towersRow);
    column->addWidget(TowerDistancePicture(this, "imgDistanceToursType"), 0, Qt::AlignHCenter);
    towersRefused_ = Label(this, "lblDistanceToursRefusee");
    towersRefused_->setStyleSheet("QLabel { color: #b00000; }");
    HoldLine(towersRefused_);
    column->addWidget(towersRefused_);
    // Wide enough for the caption of every language to show in the title bar.
    column->addSpacerItem(new QSpacerItem(260, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* ok = Button(this, "cmdOK", "OK");
    ok->setDefault(true);
    ok->setMinimumWidth(90);
    column->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &MachineTypeDialog::Validate);

    // Comes after all controls exist, so that the texts of the current language can replace the
    // captions given above.
    ApplyControlTexts(this, objectName(), window_.Texts());
    // button() returns null for an index outside the group; then no option is checked and
    // checkedId() gives -1.
    if (QAbstractButton* current = options_->button(MachineTypeOptionIndex(window_.App().MachineTypeName)))
        current->setChecked(true);
}

void MachineTypeDialog::Validate() {
    std::string typed = towers_->text().trimmed().toStdString();
    const bool number = IsDecimalNumber(typed);
    // The 0 for text that is no number is a filler: the test below stops at !number before it
    // looks at mm.
    const float mm = number ? static_cast<float>(ParseNumber(typed)) : 0.0f;
    if (!number || !TowerDistanceUsable(mm)) {
        towersRefused_->setText(LabelText(window_.Texts(), number ? Lbl::TowerDistanceRange : Lbl::BlockNotANumber));
        towers_->setFocus();
        return;
    }
    towersRefused_->clear();
    if (mm != window_.Machine().TowerDistance) {
        // If the distance cannot be stored, the dialog stays open and the model step is not
        // reached.
        if (!StoreTowerDistance(window_.Machine(), window_.Settings(), mm)) {
            window_.Person().ShowMessage(Msg::SettingsNotWritten, MessageIcon::Error);
            return;
        }
        window_.MachineTypeApplied();
    }
    const ApplyMachineTypeResult result =
        ApplyMachineType(window_.Machine(), window_.Settings(), options_->checkedId());
    if (result == ApplyMachineTypeResult::NothingSelected) {
        accept();
        return;
    }
    // Runs before the failure test, so the window's block, drawing and caption are refreshed even
    // when the initialisation failed.
    window_.MachineTypeApplied();
    // A failed initialisation has been reported; the person may try again.
    if (result == ApplyMachineTypeResult::InitFailed) return;
    // The texts contain figures of the machine, so they are built again for the new model before
    // the dialog closes.
    window_.ReloadLanguage();
    accept();
}

} // namespace plz::ui
