/*
 * Builds the form for one wing panel and keeps it checked while the user edits. Edits lead to
 * Check, which reads the fields into panel_, gathers what is wrong in problems_, builds faces_
 * when the input can be read, then has Mark show the refusals and Redraw paint the two views. Show
 * goes the other way, from a panel to the fields. The constructor creates the widgets first, then
 * applies the texts, fills the fields and checks once, an order the methods rely on.
 */
#include "ui/PanelDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/Labels.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "editor/PanelPreview.h"
#include "library/LibraryTree.h"
#include "library/Naca.h"
#include "ui/ApplyTexts.h"
#include "ui/DrawingSurface.h"
#include "ui/Fonts.h"
#include "ui/MainWindow.h"
#include "ui/PainterCanvas.h"
#include "ui/Widgets.h"

namespace plz::ui {
namespace {

// The number fields in the order of the form: label, edit, French caption.
const struct {
    // Show and Check switch on this key, so a new row in the table needs a case in both.
    PanelField Field;
    const char* Label;
    const char* Edit;
    const char* Caption;
    // Empty text is then allowed and stands for no value; other text that is not a number is
    // refused as in the other fields.
    bool Optional;
} Numbers[] = {
    {PanelField::RootChord, "lblCordeEmplanture", "txtCordeEmplanture", "Corde d'emplanture (mm)", false},
    {PanelField::TipChord, "lblCordeSaumon", "txtCordeSaumon", "Corde de saumon (mm)", false},
    {PanelField::Span, "lblEnvergure", "txtEnvergure", "Envergure (mm)", false},
    {PanelField::Sweep, "lblFleche", "txtFleche", "Flèche (mm)", false},
    {PanelField::Raise, "lblRehausse", "txtRehausse", "Rehausse du saumon (mm)", false},
    {PanelField::Washout, "lblVrillage", "txtVrillage", "Vrillage (°)", false},
    {PanelField::Pivot, "lblPivot", "txtPivot", "Pivot (fraction de la corde)", false},
    {PanelField::Points, "lblPointsParFace", "txtPointsParFace", "Points par face", false},
    {PanelField::Gap, "lblEcartTour", "txtEcartTour", "Écart à la tour (mm, vide : centré)", true},
    {PanelField::TipKerf, "lblKerfSaumon", "txtKerfSaumon", "Saignée au saumon (mm, vide : comme l'emplanture)", true},
};

// The selectors name widget types, so on the spar frame the style reaches the edits inside it and
// not the frame itself.
const char* const RefusedStyle = "QLineEdit, QComboBox { border: 2px solid #d00000; background: #ffe8e8; }";

QString Number(float value) { return QString::fromStdString(FormatNumber(value, ShortestDecimals, 0)); }

// A typed number, or none when the text is not one.
std::optional<float> Parse(const QLineEdit* edit) {
    std::string text = edit->text().trimmed().toStdString();
    if (!IsDecimalNumber(text)) return std::nullopt;
    return static_cast<float>(ParseNumber(text));
}

// The library's airfoils, for the section lists.
QStringList LibraryAirfoils(const std::string& root) {
    QStringList files;
    for (const LibraryNode& node : BuildLibraryTree(root).Nodes)
        if (node.NodeKind == LibraryNode::File && DrawingFormatOf(node.Key) == DrawingFormat::Dat)
            files << QString::fromStdString(node.Key);
    return files;
}

QComboBox* SectionBox(QWidget* parent, const char* name, const QStringList& airfoils) {
    QComboBox* box = EditableCombo(parent, name);
    // Enter in an editable combo would otherwise add the typed text to the list, as an item
    // without a file.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(14);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The list shows the bare name and the item data keeps the whole key: airfoils/clark.y.dat
    // appears as clark.y.
    for (const QString& file : airfoils) box->addItem(QFileInfo(file).completeBaseName(), file);
    return box;
}

// The source a section box names: a library item's file, else what is typed.
QString SourceOf(const QComboBox* box) {
    // The text decides, not the current index, which can stay on an earlier item while something
    // else is typed. A path that matches no item name is returned as text, trimmed.
    const int k = box->findText(box->currentText());
    if (k >= 0 && box->itemData(k).isValid()) return box->itemData(k).toString();
    return box->currentText().trimmed();
}

void ShowSource(QComboBox* box, const std::string& source) {
    const QString text = QString::fromStdString(source);
    // Searches the item data, so a library file is recognised by its key and shown by its name.
    // Another source goes into the edit line, a NACA one as its digits.
    const int k = box->findData(text);
    if (k >= 0) {
        box->setCurrentIndex(k);
        return;
    }
    const std::optional<std::string> digits = NacaDigitsOf(source);
    box->setEditText(digits ? QString::fromStdString(*digits) : text);
}

} // namespace

QString SectionsNamed(const LanguageSet& texts, const WingPanel& panel) {
    QStringList named;
    // The captions are the language's texts for the form's own labels. Line breaks in them are
    // folded, and a section without a name shows as a question mark, which gives a line like A :
    // 2412 ; B : ?.
    for (auto [caption, section] : {std::pair{"lblSectionEmplanture.text", &panel.Root},
                                    std::pair{"lblSectionSaumon.text", &panel.Tip}}) {
        const std::string* said = texts.Controls.Find(caption);
        const QString name = Qs(SectionShownName(*section));
        named << (said ? Qs(*said).simplified() + " : " : QString()) + (name.isEmpty() ? "?" : name);
    }
    return named.join(" ; ");
}

PanelDialog::PanelDialog(MainWindow& window, const std::optional<WingPanel>& start, QWidget* parent)
    : QDialog(parent ? parent : &window), window_(window) {
    setObjectName("frmPanneauAile");
    setFont(PlainFont());
    // Read once: the checks and the top view use this distance for as long as the dialog lives.
    towerDistance_ = window_.Machine().Machine().Travel().TowerDistance;
    // A callable member, which the click handlers test before use. An empty answer, as after a
    // cancelled file dialog, leaves the section box alone.
    AskSectionFile = [this](QWidget* owner) {
        return QFileDialog::getOpenFileName(owner, NamedQs(window_.Texts(), "sectionFile.text"),
                                            QString::fromStdString(window_.App().LibraryRoot),
                                            ProfileFileFilters(window_.Texts()).join(";;"));
    };

    auto* fields = new QWidget;
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(4, 4, 4, 4);
    int row = 0;
    const QStringList airfoils = LibraryAirfoils(window_.App().LibraryRoot);
    auto sectionRow = [&](const char* label, const char* caption, const char* boxName, const char* fileName,
                          QComboBox*& box, QLabel*& captionLabel) {
        captionLabel = Label(fields, label, caption);
        box = SectionBox(fields, boxName, airfoils);
        QToolButton* file = PictureButton(fields, fileName, "folder-open");
        grid->addWidget(captionLabel, row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(file, row, 2);
        ++row;
        // Connected after the list is filled, so filling runs no Check. The signal comes for
        // typing, choosing and setEditText alike, which is why the file button need not call
        // Check.
        connect(box, &QComboBox::currentTextChanged, this, [this] { Check(); });
        connect(file, &QToolButton::clicked, this, [this, box] {
            const QString chosen = AskSectionFile ? AskSectionFile(this) : QString();
            if (!chosen.isEmpty()) box->setEditText(chosen);
        });
    };
    sectionRow("lblSectionEmplanture", "Profil d'emplanture", "cboSectionEmplanture", "cmdFichierEmplanture", root_,
               rootCaption_);
    sectionRow("lblSectionSaumon", "Profil de saumon", "cboSectionSaumon", "cmdFichierSaumon", tip_, tipCaption_);
    for (const auto& n : Numbers) {
        QLabel* caption = Label(fields, n.Label, n.Caption);
        QLineEdit* edit = Edit(fields, n.Edit);
        edit->setMaximumWidth(110);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1, 1, 2, Qt::AlignLeft);
        ++row;
        numbers_.push_back({n.Field, edit, caption, n.Optional});
        // textEdited comes from the user's typing, so the setText calls in Show do not run Check
        // for each field.
        connect(edit, &QLineEdit::textEdited, this, [this] { Check(); });
        if (n.Field == PanelField::Points) {
            // The root's side stands between the shape and the placement.
            auto* sides = new QButtonGroup(this);
            auto* sideRow = new QHBoxLayout;
            rootLeft_ = Option(fields, ArrayName("optCoteEmplanture", 0), "tour gauche", sides, 0);
            rootRight_ = Option(fields, ArrayName("optCoteEmplanture", 1), "tour droite", sides, 1);
            sideRow->addWidget(rootLeft_);
            sideRow->addWidget(rootRight_);
            sideRow->addStretch();
            grid->addWidget(Label(fields, "lblCoteEmplanture", "Emplanture côté"), row, 0);
            grid->addLayout(sideRow, row, 1, 1, 2);
            ++row;
            connect(sides, &QButtonGroup::idClicked, this, [this] { Check(); });
        }
    }

    auto* sparBox = Frame(fields, "frmLongerons", "Rainures de longeron");
    sparFrame_ = sparBox;
    auto* sparGrid = new QGridLayout(sparBox);
    sparGrid->addWidget(Label(sparBox, "lblLongeronPosition", "Position (fraction de la corde)"), 0, 1);
    sparGrid->addWidget(Label(sparBox, "lblLongeronLargeur", "Largeur (mm)"), 0, 2);
    sparGrid->addWidget(Label(sparBox, "lblLongeronProfondeur", "Profondeur (mm)"), 0, 3);
    sparGrid->addWidget(Label(sparBox, "lblLongeronDessous", "Intrados"), 0, 4);
    for (size_t k = 0; k < MaxSparSlots; ++k) {
        const int i = static_cast<int>(k);
        SparRow& s = spars_[k];
        // Qualified because the dialog's own Check would hide the helper of that name. The caption
        // counts from 1 while the object name starts at index 0.
        s.Used = ui::Check(sparBox, ArrayName("chkLongeron", i), QString("Rainure %1").arg(i + 1));
        s.Position = Edit(sparBox, ArrayName("txtLongeronPosition", i));
        s.Width = Edit(sparBox, ArrayName("txtLongeronLargeur", i));
        s.Depth = Edit(sparBox, ArrayName("txtLongeronProfondeur", i));
        s.Lower = ui::Check(sparBox, ArrayName("chkLongeronDessous", i));
        sparGrid->addWidget(s.Used, i + 1, 0);
        int column = 1;
        for (QLineEdit* e : {s.Position, s.Width, s.Depth}) {
            e->setMaximumWidth(70);
            sparGrid->addWidget(e, i + 1, column++);
            connect(e, &QLineEdit::textEdited, this, [this] { Check(); });
        }
        sparGrid->addWidget(s.Lower, i + 1, 4, Qt::AlignCenter);
        // toggled also comes from setChecked, unlike textEdited with setText; Show blocks it for
        // this reason.
        for (QCheckBox* c : {s.Used, s.Lower}) connect(c, &QCheckBox::toggled, this, [this] { Check(); });
    }
    grid->addWidget(sparBox, row++, 0, 1, 3);
    grid->setRowStretch(row, 1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName("scrPanneauChamps");
    scroll->setWidget(fields);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without a horizontal bar a narrower area would cut the fields off: a hint of 400 gives a
    // minimum of 420.
    scroll->setMinimumWidth(fields->sizeHint().width() + 20);

    auto* views = new QVBoxLayout;
    views->addWidget(Label(this, "lblVueSections", "Emplanture (trait plein) et saumon (tirets)"));
    sectionsView_ = new DrawingSurface(this, "pctSectionsPanneau");
    sectionsView_->setMinimumSize(260, 160);
    views->addWidget(sectionsView_, 1);
    views->addWidget(Label(this, "lblVueDessus", "Vu de dessus, entre les tours"));
    topView_ = new DrawingSurface(this, "pctDessusPanneau");
    topView_->setMinimumSize(260, 160);
    views->addWidget(topView_, 1);
    sectionsCanvas_ = std::make_unique<PainterCanvas>(sectionsView_);
    topCanvas_ = std::make_unique<PainterCanvas>(topView_);
    for (auto [surface, canvas] : {std::pair{sectionsView_, sectionsCanvas_.get()}, std::pair{topView_, topCanvas_.get()}}) {
        // The callbacks hold plain pointers to the canvas and to this dialog; the destructor takes
        // them back before the canvases go.
        surface->Flush = [canvas] { canvas->Flush(); };
        surface->OnResized = [this] { Redraw(); };
    }

    auto* body = new QHBoxLayout;
    body->addWidget(scroll, 0);
    body->addLayout(views, 1);

    problem_ = Label(this, "lblProblemePanneau");
    problem_->setWordWrap(true);
    problem_->setStyleSheet("QLabel { color: #b00000; }");
    // Room for three lines from the start: an explanation never moves the fields.
    problem_->setText("X\nX\nX");
    problem_->setFixedHeight(problem_->sizeHint().height());
    problem_->clear();
    problem_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ok_ = Button(this, "cmdOKPanneau", "Valider");
    ok_->setDefault(true);
    auto* cancel = Button(this, "cmdAnnulerPanneau", "Annuler");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(problem_, 1);
    bottom->addWidget(ok_);
    bottom->addWidget(cancel);
    // Checks again so that the decision rests on the fields as they stand at the click, not on the
    // last signal.
    connect(ok_, &QPushButton::clicked, this, [this] {
        Check();
        if (problems_.empty() && faces_.Ok()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addLayout(body, 1);
    column->addLayout(bottom);

    // Comes after the last widget is created, since texts are given by object name, and before the
    // first Check, because Mark then records the tooltips it finds as the defaults.
    ApplyControlTexts(this, objectName(), window_.Texts());
    WingPanel first;
    if (start) {
        first = *start;
    } else {
        first.Root.Source = first.Tip.Source = "naca:2412";
    }
    // Needs the canvases, the message label and the OK button in place: setting a section box can
    // already run Check through its signal.
    Show(first);
    // Usable on a 1024×720 screen: the fields scroll when the screen is lower.
    resize(std::min(980, std::max(760, sizeHint().width())), 640);
    Check();
}

PanelDialog::~PanelDialog() {
    // The surfaces are children of the dialog and die in the base destructor, after the canvases
    // held as members. A callback left in place could then reach a deleted canvas.
    for (DrawingSurface* surface : {sectionsView_, topView_}) {
        surface->Flush = nullptr;
        surface->OnResized = nullptr;
    }
}

void PanelDialog::Show(const WingPanel& p) {
    panel_ = p;
    // This can emit currentTextChanged and run Check while the number fields are not yet filled.
    // Check rewrites panel_, so the rest of the method takes its values from p, which must not be
    // panel_ itself.
    ShowSource(root_, p.Root.Source);
    ShowSource(tip_, p.Tip.Source);
    // A section the project brought without its file is kept as it was read.
    for (const PanelSection* s : {&p.Root, &p.Tip})
        if (!s->Outlines.empty()) sections_[s->Source] = SectionRead{0, s->Source, *s};
    for (NumberField& n : numbers_) {
        switch (n.Field) {
        case PanelField::RootChord: n.Edit->setText(Number(p.RootChord)); break;
        case PanelField::TipChord: n.Edit->setText(Number(p.TipChord)); break;
        case PanelField::Span: n.Edit->setText(Number(p.Span)); break;
        case PanelField::Sweep: n.Edit->setText(Number(p.Sweep)); break;
        case PanelField::Raise: n.Edit->setText(Number(p.Raise)); break;
        case PanelField::Washout: n.Edit->setText(Number(p.WashoutDegrees)); break;
        case PanelField::Pivot: n.Edit->setText(Number(p.Pivot)); break;
        case PanelField::Points: n.Edit->setText(QString::number(p.PointsPerSurface)); break;
        // No value is written as an empty field, not as 0, so that Check reads back none.
        case PanelField::Gap: n.Edit->setText(p.Gap ? Number(*p.Gap) : QString()); break;
        case PanelField::TipKerf: n.Edit->setText(p.TipKerf ? Number(*p.TipKerf) : QString()); break;
        default: break;
        }
    }
    (p.RootSide == TowerSide::Right ? rootRight_ : rootLeft_)->setChecked(true);
    for (size_t k = 0; k < MaxSparSlots; ++k) {
        SparRow& s = spars_[k];
        const SparSlot slot = k < p.Spars.size() ? p.Spars[k] : SparSlot{};
        // Without the blockers setChecked would run Check on a row whose sizes are not yet
        // written.
        const QSignalBlocker a(s.Used), b(s.Lower);
        s.Used->setChecked(k < p.Spars.size());
        s.Position->setText(Number(slot.ChordFraction));
        s.Width->setText(Number(slot.Width));
        s.Depth->setText(Number(slot.Depth));
        s.Lower->setChecked(slot.Surface == PanelSurface::Lower);
    }
}

// Check runs at each keystroke, so a source is read once and then kept, failed readings included.
// The key is the text itself: typing 2412 into an empty box leaves entries for 2, 24, 241 and
// 2412.
const SectionRead& PanelDialog::Section(const QString& source) {
    const std::string key = source.toStdString();
    auto found = sections_.find(key);
    if (found == sections_.end()) found = sections_.emplace(key, ReadPanelSection(key, NacaOptions{}.PointsPerSurface, window_.App().SimplifyDivisor)).first;
    return found->second;
}

// The fields are read first and CheckPanel then judges the result. Its message for a field is
// taken just when that field has none yet, so a field that could not be read is not also blamed
// for the old value it kept.
void PanelDialog::Check() {
    std::vector<Problem> problems;
    // Starts from the last panel, so a refused field keeps its earlier value: changing a span of
    // 600 to 600x leaves 600 in p while the problem is reported.
    WingPanel p = panel_;
    constexpr bool fromSource = true;
    for (auto [box, section, field] : {std::tuple{root_, &p.Root, PanelField::RootSection},
                                       std::tuple{tip_, &p.Tip, PanelField::TipSection}}) {
        const SectionRead& read = Section(SourceOf(box));
        if (read.Ok()) *section = read.Section;
        else problems.push_back({field, read.Message, fromSource, read.Detail});
    }
    for (const NumberField& n : numbers_) {
        const bool empty = n.Edit->text().trimmed().isEmpty();
        const std::optional<float> value = Parse(n.Edit);
        if (!(n.Optional && empty) && !value) {
            // Message 0 stands for not a number; Explain and the readable test below depend on it.
            problems.push_back({n.Field, 0, false, {}});
            continue;
        }
        const float v = value.value_or(0.0f);
        switch (n.Field) {
        case PanelField::RootChord: p.RootChord = v; break;
        case PanelField::TipChord: p.TipChord = v; break;
        case PanelField::Span: p.Span = v; break;
        case PanelField::Sweep: p.Sweep = v; break;
        case PanelField::Raise: p.Raise = v; break;
        case PanelField::Washout: p.WashoutDegrees = v; break;
        case PanelField::Pivot: p.Pivot = v; break;
        case PanelField::Points:
            // 60.5 is refused here, since the cast would silently cut it to 60.
            if (v != std::floor(v)) problems.push_back({n.Field, 0, false, {}});
            else p.PointsPerSurface = static_cast<int>(v);
            break;
        // Takes the optional itself, not v, which is 0 for an empty field and would turn none into
        // a gap of zero.
        case PanelField::Gap: p.Gap = value; break;
        case PanelField::TipKerf: p.TipKerf = value; break;
        default: break;
        }
    }
    p.RootSide = rootRight_->isChecked() ? TowerSide::Right : TowerSide::Left;
    // Rebuilt from the ticked rows alone, in row order: with rows 1 and 3 ticked and readable, the
    // panel has two slots.
    p.Spars.clear();
    for (const SparRow& s : spars_) {
        for (QLineEdit* e : {s.Position, s.Width, s.Depth}) e->setEnabled(s.Used->isChecked());
        s.Lower->setEnabled(s.Used->isChecked());
        if (!s.Used->isChecked()) continue;
        const std::optional<float> at = Parse(s.Position), width = Parse(s.Width), depth = Parse(s.Depth);
        if (!at || !width || !depth) {
            problems.push_back({PanelField::Spars, 0, false, {}});
            continue;
        }
        p.Spars.push_back({*at, *width, *depth, s.Lower->isChecked() ? PanelSurface::Lower : PanelSurface::Upper});
    }
    // What the fields could not even read is explained first; the core then
    // says what it cannot use of the rest.
    for (const PanelProblem& more : CheckPanel(p, towerDistance_))
        if (std::none_of(problems.begin(), problems.end(), [&](const Problem& q) { return q.Field == more.Field; }))
            problems.push_back({more.Field, more.Message, false, {}});
    panel_ = p;
    problems_ = std::move(problems);
    // Tells input that gave no value from input the core merely objects to. After a refused number
    // or section the faces are left empty; with other problems they are still built, so the views
    // can draw the shape while a value is being corrected.
    const bool readable = std::none_of(problems_.begin(), problems_.end(), [](const Problem& q) {
        return q.Message == 0 || q.Field == PanelField::RootSection || q.Field == PanelField::TipSection;
    });
    faces_ = readable ? BuildPanelFaces(panel_) : PanelFaces{};
    // What only building the faces finds (a drawing without width) is explained too.
    if (readable && problems_.empty() && !faces_.Ok() && faces_.Message != 0)
        problems_.push_back({ConcernsSections(faces_.Message) ? PanelField::TipSection : PanelField::Spars, faces_.Message,
                             false, {}});
    Mark();
    Redraw();
}

// Returns null for a field without a widget; Mark then colours nothing, though the problem still
// gets its line of text.
QWidget* PanelDialog::FieldWidget(PanelField field) const {
    if (field == PanelField::RootSection) return root_;
    if (field == PanelField::TipSection) return tip_;
    if (field == PanelField::Spars) return sparFrame_;
    for (const NumberField& n : numbers_)
        if (n.Field == field) return n.Edit;
    return nullptr;
}

QString PanelDialog::Explain(const Problem& problem) const {
    QString caption;
    if (problem.Field == PanelField::RootSection) caption = rootCaption_->text();
    else if (problem.Field == PanelField::TipSection) caption = tipCaption_->text();
    else if (problem.Field == PanelField::Spars) caption = qobject_cast<QGroupBox*>(sparFrame_)->title().trimmed();
    for (const NumberField& n : numbers_)
        if (n.Field == problem.Field) caption = n.Caption->text();
    const QString why = problem.Message ? MessageText(window_.Texts(), problem.Message)
                                        : LabelText(window_.Texts(), Lbl::BlockNotANumber);
    QString text = caption + " : " + why.simplified();
    // The source typed or chosen, as the person wrote it; the core's own
    // details are in English, for the command line, and are not shown here.
    if (problem.FromSource && !problem.Source.empty()) text += " (" + QString::fromStdString(problem.Source) + ")";
    // Sections that cannot go together: which two, by the names the person gave them.
    else if (ConcernsSections(problem.Message))
        text += " (" + Qs(SectionShownName(panel_.Root)) + ", " + Qs(SectionShownName(panel_.Tip)) + ")";
    return text;
}

void PanelDialog::Mark() {
    std::vector<QWidget*> all = {root_, tip_, sparFrame_};
    for (const NumberField& n : numbers_) all.push_back(n.Edit);
    for (QWidget* w : all) {
        const bool refused = std::any_of(problems_.begin(), problems_.end(),
                                         [&](const Problem& q) { return FieldWidget(q.Field) == w; });
        // An unset property reads as false, so a widget not refused so far is skipped. Leaving
        // unchanged widgets alone spares a new style sheet at each keystroke.
        if (w->property("refused").toBool() == refused) continue;
        w->setProperty("refused", refused);
        w->setStyleSheet(refused ? RefusedStyle : "");
    }
    // A refused field says why in its tooltip; the others keep their own.
    for (QWidget* w : all) {
        QString why;
        // There is no break: with several problems on one widget the last gives the tooltip, while
        // the label lists them all.
        for (const Problem& q : problems_)
            if (FieldWidget(q.Field) == w) why = Explain(q);
        // Stored at the first pass, before setToolTip can replace the text; a later pass must not
        // store an explanation as the default.
        if (!defaultTips_.contains(w)) defaultTips_.insert(w, w->toolTip());
        w->setToolTip(why.isEmpty() ? defaultTips_.value(w) : why);
    }
    QStringList lines;
    for (const Problem& q : problems_) lines << Explain(q);
    problem_->setText(lines.join("\n"));
    // faces_ is asked as well, because building can fail without leaving a message in problems_.
    ok_->setEnabled(problems_.empty() && faces_.Ok());
}

void PanelDialog::Redraw() {
    DrawPanelSections(*sectionsCanvas_, faces_);
    DrawPanelPlanform(*topCanvas_, PlanformOf(panel_, faces_, towerDistance_));
    // A layer can be shown once the painting on it has ended, so both canvases are flushed before
    // the surfaces are asked to repaint.
    sectionsCanvas_->Flush();
    topCanvas_->Flush();
    sectionsView_->update();
    topView_->update();
}

} // namespace plz::ui
