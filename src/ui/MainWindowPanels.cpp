// The widget tree of the main window. Captions are the French ones until a
// language set is applied; behaviour is connected in MainWindow.cpp.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cutting/WireOffset.h"
#include "ui/DrawingSurface.h"
#include "ui/MainWindow.h"
#include "ui/Widgets.h"

namespace plz::ui {
namespace {

// Called without a parent, this gives a loose layout that the caller has to add to another layout,
// which then owns it. Called with one, it installs itself as that widget's layout, so a second
// call on the same widget would not take effect. The margins go to zero because the holder around
// the row already brings its own.
QHBoxLayout* Row(QWidget* parent = nullptr) {
    auto* row = new QHBoxLayout(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    return row;
}

// The margin depends on the holder: 4 by default for a tab or an overlay, 2 inside a frame, 0 for
// a plain widget that only groups others. With 4 everywhere, the nested margins would add up and
// eat into the narrow left panel.
QVBoxLayout* Column(QWidget* parent, int margin = 4) {
    auto* column = new QVBoxLayout(parent);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(4);
    return column;
}

// Whether the wire is hot, in words and colour (written by the panels).
QLabel* HeatStateLabel(QWidget* parent, const QString& name) {
    // The label starts with no text, so the minimum height keeps a band of 22 pixels for it and
    // the frames below do not shift when the first words arrive.
    auto* label = TitleLabel(parent, name, {});
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(22);
    return label;
}

// Places the second control of a pair onto the first: one place, two states.
QWidget* Pair(QWidget* parent, QWidget* first, QWidget* second) {
    // Adding the two controls to the stack makes them children of this new widget, whatever parent
    // they were created with. LayoutControls and ShowOneOfPair rely on it: they take the control's
    // parentWidget() and recognise a pair by its QStackedLayout. With another kind of layout here,
    // both would skip the sizing of the place without a word.
    auto* place = new QWidget(parent);
    auto* stack = new QStackedLayout(place);
    // StackAll leaves the visibility of the two controls to the callers. The default mode would
    // show the current one and hide the other by itself, which would fight the show and hide calls
    // made on each control by name.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(second);
    stack->addWidget(first);
    // A stacked layout takes the first widget added as its current one, here the second of the
    // pair, so the order on screen has to be set by hand. Without this the first control could lie
    // behind the second.
    first->raise();
    return place;
}

} // namespace

// Creates every control once and sets the members that the rest of the window uses. It has to run
// before LayoutControls, ApplyModeLayout and PlaceOverlays, which use leftPanel_, tabs_ and views_
// and look the other controls up by object name. A name changed in these builders must be changed
// in those methods too.
void MainWindow::BuildControls() {
    setObjectName("frmPlenzor");
    auto* outer = Row(this);
    outer->setContentsMargins(2, 2, 2, 2);

    leftPanel_ = new QWidget(this);
    leftPanel_->setObjectName("leftPanel");
    // The left panel never grows: the right side is added with stretch 1 below and takes all the
    // width the window gains. Whatever is put in the tabs or the overlays has to fit in these 270
    // pixels, in each language.
    leftPanel_->setFixedWidth(270);
    // The overlays belong to no layout, so nothing resizes them along with the panel;
    // PlaceOverlays has to set their geometry from the panel's rectangle. The filter lets the
    // window see the panel's events, its resizes among them.
    leftPanel_->installEventFilter(this);
    auto* leftLayout = Column(leftPanel_, 0);
    tabs_ = new QTabWidget(leftPanel_);
    tabs_->setObjectName("SSTab1");
    // The order of the two tabs is fixed by their use: LayoutControls opens index 0, and
    // ApplyModeLayout rearranges the widget at index 1 as the cut tab. A tab inserted before the
    // second would be rearranged in its place.
    tabs_->addTab(BuildCreationTab(), "Création");
    tabs_->addTab(BuildCutTab(), "Découpe");
    leftLayout->addWidget(tabs_);

    // The overlays cover the tab control when shown.
    auto* mask = new QWidget(leftPanel_);
    mask->setObjectName("pctMasquage");
    // A child widget paints no background of its own by default, so the tabs would show through
    // it. The three panels built next set the same flag for the same reason.
    mask->setAutoFillBackground(true);
    BuildValidationPanel(leftPanel_);
    BuildStopResumePanel(leftPanel_);
    BuildManualPanel(leftPanel_);

    outer->addWidget(leftPanel_);
    outer->addWidget(BuildRightSide(), 1);
}

// The tab is created without a parent and handed over by addTab, which takes ownership. Its rows
// keep their own heights, and the tree, the one item added with a stretch, takes the height left
// over.
QWidget* MainWindow::BuildCreationTab() {
    auto* tab = new QWidget;
    tab->setObjectName("tabCreation");
    auto* column = Column(tab);

    auto* commands = Row();
    commands->addWidget(PictureButton(tab, "cmdNouveauProjet", "file-plus"));
    commands->addWidget(PictureButton(tab, "cmdOuvrirFichierSequ", "folder-open"));
    commands->addWidget(PictureButton(tab, "cmdTexte", "letter-t"));
    commands->addWidget(PictureButton(tab, "cmdPanneauAile", "wing-panel"));
    // The two buttons share a base name and differ by index. Index 1 starts disabled in
    // LayoutControls, which asks for it by that name and number, so swapping the indices here
    // would disable the other button.
    commands->addWidget(PictureButton(tab, ArrayName("cmdSauver", 0), "file-export"));
    commands->addWidget(PictureButton(tab, ArrayName("cmdSauver", 1), "device-floppy"));
    commands->addStretch();
    commands->addWidget(PictureButton(tab, "cmdImporterImage", "photo-scan"));
    commands->addWidget(PictureButton(tab, "cmdLangue", "settings"));
    commands->addWidget(PictureButton(tab, "cmdSettings", "settings"));
    column->addLayout(commands);

    auto* tree = new QTreeWidget(tab);
    tree->setObjectName("Tree");
    tree->setIconSize(QSize(40, 16));  // the airfoils' small drawings are wider than high
    tree->setHeaderHidden(true);
    tree->setMinimumHeight(160);
    column->addWidget(tree, 1);
    auto* library = Row();
    library->addWidget(PictureButton(tab, "cmdRafraichir", "refresh"));
    library->addWidget(PictureButton(tab, "cmdEffacerFichier", "trash"));
    library->addWidget(PictureButton(tab, "cmdImporterProfil", "file-import"));
    library->addWidget(Button(tab, "cmdNaca", "NACA"));
    library->addStretch();
    column->addLayout(library);

    column->addWidget(TitleLabel(tab, "lblBoiteOutils", "Boîte à outils"));
    // The group makes the tools exclusive, and the id of each one is its index in the name. The
    // ids run 0, 1, 2, 4, 5, 6: the gap at 3 is kept so that the tools after it hold their
    // numbers.
    auto* tools = new QButtonGroup(tab);
    tools->setObjectName("optOutils");
    auto* toolRow = Row();
    // The entry at index 3 is never read, but it has to stay: it keeps icon and tool on the same
    // index. Without it, tool 4 would get the scissors instead of the ruler.
    const char* toolIcons[] = {"pointer", "rotate", "arrows-diagonal", "", "ruler-measure", "scissors", "login"};
    for (int k = 0; k < 7; ++k) {
        if (k == 3) continue;  // index 3 is not a tool
        toolRow->addWidget(PictureOption(tab, ArrayName("optOutils", k), toolIcons[k], tools, k));
    }
    toolRow->addStretch();
    column->addLayout(toolRow);
    auto* edits = Row();
    edits->addWidget(PictureButton(tab, ArrayName("cmdUndo", 0), "arrow-back-up"));
    edits->addWidget(PictureButton(tab, ArrayName("cmdUndo", 1), "arrow-forward-up"));
    edits->addWidget(PictureButton(tab, "cmdPoubelle", "trash-x"));
    edits->addWidget(PictureButton(tab, "cmdInsererPoint", "circle-plus"));
    edits->addWidget(PictureButton(tab, "cmdDupliquer", "copy"));
    edits->addWidget(PictureButton(tab, "cmdMiroir", "flip-vertical"));
    edits->addWidget(PictureButton(tab, "cmdInverser", "arrows-exchange"));
    edits->addStretch();
    column->addLayout(edits);

    column->addWidget(TitleLabel(tab, "lblAlignerAjuster", "Aligner / Ajuster"));
    auto* align = Row();
    // Bottom, middle, top, then left, centre, right, as the buttons act.
    const char* alignIcons[] = {"layout-align-bottom", "layout-align-middle", "layout-align-top",
                                "layout-align-left",   "layout-align-center", "layout-align-right"};
    for (int k = 0; k < 6; ++k) align->addWidget(PictureButton(tab, ArrayName("cmdAligner", k), alignIcons[k]));
    align->addStretch();
    column->addLayout(align);
    auto* centre = Row();
    // Fit to the block, centre across, centre up and down.
    const char* centreIcons[] = {"arrows-maximize", "arrows-horizontal", "arrows-vertical"};
    for (int k = 0; k < 3; ++k) {
        // No button group ties these three together, so nothing here prevents several from being
        // checked at once, unlike the tools above.
        auto* c = Check(tab, ArrayName("chkCentrer", k));
        c->setIcon(Icon(centreIcons[k]));
        centre->addWidget(c);
    }
    centre->addStretch();
    column->addLayout(centre);

    column->addWidget(TitleLabel(tab, "lblDimensionsBloc", "Dimensions du bloc"));
    auto* block = new QGridLayout;
    block->setContentsMargins(0, 0, 0, 0);
    // One grid row for each dimension: index 0 is H and index 1 is L for the caption, the box, the
    // unit and the limit alike. Sharing one grid lines the boxes up whatever the width of the
    // captions.
    for (int k = 0; k < 2; ++k) {
        auto* edit = Edit(tab, ArrayName("txtBloc", k));
        edit->setMaximumWidth(60);
        block->addWidget(Label(tab, ArrayName("lblCoteBloc", k), k == 0 ? "H" : "L"), k, 0);
        block->addWidget(edit, k, 1);
        block->addWidget(Label(tab, ArrayName("lblMm", k), "mm"), k, 2);
        block->addWidget(Label(tab, ArrayName("lblBlocMaxi", k)), k, 3);
    }
    column->addLayout(block);
    // Why a block box refused what was typed: one line that is always there,
    // empty while nothing is refused, and never wider than the panel.
    auto* refusal = Label(tab, "lblBlocRefus");
    refusal->setWordWrap(false);
    refusal->setStyleSheet("QLabel { color: rgb(200, 0, 0); }");
    // With an ignored width the label asks for no room of its own, so a long message is cut at the
    // panel's edge instead of pushing the tab wider than its 270 pixels.
    refusal->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    HoldLine(refusal);
    column->addWidget(refusal);
    // Shown while what is placed overhangs the block or lies outside it, with
    // the one-click fit.
    // The warning has a line of its own, the fit under it: side by side they
    // are wider than the panel in some languages.
    auto* overhang = Row();
    auto* exceeded = Label(tab, "lblDepassementBloc");
    exceeded->setStyleSheet("QLabel { color: white; background: rgb(255, 0, 0); padding: 1px 3px; }");
    overhang->addWidget(exceeded);
    overhang->addStretch();
    column->addLayout(overhang);
    auto* fitRow = Row();
    auto* fitOnce = Button(tab, "cmdAjusterAuBloc", {});
    fitOnce->setIcon(Icon("arrows-maximize"));
    fitRow->addWidget(fitOnce);
    fitRow->addStretch();
    column->addLayout(fitRow);
    // The row keeps its room while hidden: coming and going, it would move the
    // controls above it under the pointer.
    for (QWidget* w : {static_cast<QWidget*>(exceeded), static_cast<QWidget*>(fitOnce)}) {
        // sizePolicy() returns a copy, so the change counts only once it is written back. The
        // casts in the loop are there because a braced list needs one common type, and the label
        // and the button differ.
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    // On one line whatever its text, so the row's height never changes.
    exceeded->setWordWrap(false);
    HoldLine(exceeded);
    // Both start hidden, with their room already reserved by the policy set above. Since they sit
    // in separate rows, both rows stay at full height from the first display on.
    exceeded->hide();
    fitOnce->hide();
    return tab;
}

// The arrangement made here is provisional: ArrangeCutTab collects the widgets of this layout,
// deletes it and builds another from its own table for each mode. What lasts is the controls,
// their names and their parents. A control added here but not in that table ends up below the
// others, so its place in this method does not decide where it appears.
QWidget* MainWindow::BuildCutTab() {
    auto* tab = new QWidget;
    tab->setObjectName("tabDecoupe");
    auto* column = Column(tab);

    column->addWidget(TitleLabel(tab, "lblTrajet", " Trajet "));
    auto* routes = Row();
    auto* entry = Frame(tab, "frameEntreeBloc", "Entrée");
    auto* entryColumn = Column(entry, 2);
    // Each group belongs to its frame, so entry and exit are chosen independently. The id is the
    // index in the name and in the picture list. LayoutControls starts with entry 0 and exit 2,
    // that is "entry-left" and "exit-right"; reordering either picture list alone would leave the
    // options with the wrong drawings.
    auto* entryGroup = new QButtonGroup(entry);
    entryGroup->setObjectName("optEntrerBloc");
    const char* const entryPictures[] = {"entry-left", "entry-top", "entry-right"};
    for (int k = 0; k < 3; ++k)
        entryColumn->addWidget(WithPicture(Option(entry, ArrayName("optEntrerBloc", k), {}, entryGroup, k), entryPictures[k]));
    auto* exit = Frame(tab, "frameSortieBloc", "Sortie");
    auto* exitColumn = Column(exit, 2);
    auto* exitGroup = new QButtonGroup(exit);
    exitGroup->setObjectName("optSortirBloc");
    const char* const exitPictures[] = {"exit-left", "exit-top", "exit-right"};
    for (int k = 0; k < 3; ++k)
        exitColumn->addWidget(WithPicture(Option(exit, ArrayName("optSortirBloc", k), {}, exitGroup, k), exitPictures[k]));
    auto* simulation = Frame(tab, "frameSimulation", "Simulation");
    auto* simulationColumn = Column(simulation, 2);
    // LayoutControls hides this button and the zoom box at the start, while the 3D button stays,
    // so the frame is not empty before there is anything to simulate.
    simulationColumn->addWidget(PictureButton(simulation, "cmdSimulation", "player-play"));
    simulationColumn->addWidget(Check(simulation, "chkZoomDecoupe", "Zoom"));
    simulationColumn->addWidget(PictureButton(simulation, "cmdVue3D", "view-3d"));
    routes->addWidget(entry);
    routes->addWidget(exit);
    routes->addWidget(simulation);
    column->addLayout(routes);
    column->addWidget(Check(tab, "chkLiensAutour", "Liaisons autour des pièces"));

    column->addWidget(TitleLabel(tab, "lblTitreChauffe", " Chauffe "));
    // ArrangeCutTab takes this frame's height from its table, not from its size hint. In Normal
    // mode the next title stands 2430 twips lower, 162 pixels, and the frame counts for 2210,
    // about 147, which leaves a gap of 15. The same sum in Expert mode gives 12. A row added to
    // the frame leaves these gaps as they are and makes the tab taller.
    auto* materials = Frame(tab, "frameMateriaux", {});
    auto* materialsGrid = new QGridLayout(materials);
    auto* heatIcon = Label(materials, "imgChauffe");
    heatIcon->setPixmap(Icon("flame").pixmap(18, 18));
    materialsGrid->addWidget(heatIcon, 0, 0);
    materialsGrid->addWidget(Slider(materials, "hscChauffeDecoupe", 1, 100, 10), 0, 1);
    materialsGrid->addWidget(TitleLabel(materials, "lblChauffeDecoupe", "0 %"), 0, 2);
    // The icon, the slider and the label of this row appear in Expert mode only. ApplyModeLayout
    // switches them one by one by name, so a control added to this row has to be added to its list
    // as well.
    auto* speedIcon = Label(materials, "imgVitesse");
    speedIcon->setPixmap(Icon("gauge").pixmap(18, 18));
    materialsGrid->addWidget(speedIcon, 1, 0);
    materialsGrid->addWidget(Slider(materials, "hscVitesseBDD", 1, 60, 5), 1, 1);
    materialsGrid->addWidget(Label(materials, "lblVitesseDecoupe"), 1, 2);
    materialsGrid->addWidget(Combo(materials, "comboMatieres"), 2, 0, 1, 3);
    auto* management = Row();
    const char* managementIcons[] = {"plus", "replace", "minus"};
    for (int k = 0; k < 3; ++k)
        management->addWidget(PictureButton(materials, ArrayName("cmdGestionMatiere", k), managementIcons[k]));
    management->addStretch();
    // The material's kerf, stored with it by the buttons beside.
    management->addWidget(Label(materials, "lblSaignee", "Saignée (mm)"));
    auto* kerf = Edit(materials, "txtSaignee");
    kerf->setMaximumWidth(56);
    management->addWidget(kerf);
    materialsGrid->addLayout(management, 3, 0, 1, 3);
    column->addWidget(materials);

    column->addWidget(TitleLabel(tab, "lblDecoupe", " Découpe "));
    // The machine that cuts and its settings, one row kept together by the layout of the tab.
    auto* machine = new QWidget(tab);
    // ArrangeCutTab finds this holder by name and sets it just above the cut button. Only the
    // holder is an item of the tab's layout; the list and the button inside follow it and need no
    // entry of their own.
    machine->setObjectName("pctMachineDecoupe");
    auto* machineColumn = new QVBoxLayout(machine);
    machineColumn->setContentsMargins(0, 0, 0, 0);
    machineColumn->setSpacing(2);
    machineColumn->addWidget(Combo(machine, "comboMachineDecoupe"));
    // Labelled, under the list: the way to define a G-code machine has to be
    // found without a tooltip.
    auto* gcodeMachines = PictureButton(machine, "cmdMachinesGCode", "settings");
    gcodeMachines->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    gcodeMachines->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    machineColumn->addWidget(gcodeMachines);
    column->addWidget(machine);
    auto* cut = PictureButton(tab, "cmdDecouper", "scissors");
    cut->setIconSize(QSize(40, 40));
    // The alignment keeps the button at its own width; without it the column would stretch it
    // across the tab. ArrangeCutTab repeats the alignment because it rebuilds the column.
    column->addWidget(cut, 0, Qt::AlignHCenter);

    column->addWidget(TitleLabel(tab, "lblFil", " Fil "));
    auto* manual = Frame(tab, "frameManuel", "Piloter");
    Row(manual)->addWidget(PictureButton(manual, "cmdDeplacementsManuels", "hand-move"));
    column->addWidget(manual);
    auto* positions = Frame(tab, "frameProcedures", "Positions");
    auto* positionsRow = Row(positions);
    positionsRow->addWidget(PictureButton(positions, "cmdRetourOrigine", "home"));
    positionsRow->addWidget(PictureButton(positions, "cmdPlierLePortique", "package"));
    column->addWidget(positions);
    column->addStretch();
    return tab;
}

// Stacks two pages, the editing page at index 0 and the cut view at index 1, with the entry strip
// beneath them. The strip is outside the stack, so it stays when the page changes. The order of
// the two addWidget calls on views_ sets the indices, and LayoutControls opens index 0.
QWidget* MainWindow::BuildRightSide() {
    auto* side = new QWidget(this);
    auto* column = Column(side, 0);

    views_ = new QStackedWidget(side);
    auto* editing = new QWidget(views_);
    auto* editingColumn = Column(editing, 0);

    auto* previewRow = Row();
    preview_ = new DrawingSurface(editing, "pctSequ");
    previewRow->addWidget(preview_, 1);
    auto* previewButtons = new QWidget(editing);
    auto* previewColumn = Column(previewButtons, 0);
    previewColumn->addWidget(PictureButton(previewButtons, "cmdAfficherSensSequ", "arrow-right"));
    previewColumn->addWidget(PictureButton(previewButtons, "cmdMiroirFichierSource", "flip-horizontal"));
    previewColumn->addWidget(PictureButton(previewButtons, "cmdInverserSensSequ", "arrows-left-right"));
    // The add-point box lies in the preview's lower-left corner (placed by the preview part).
    auto* addPoint = new DrawingSurface(preview_, "pctAjoutPoint");
    // This surface is a child of the preview and sits in no layout, so it is drawn over the
    // preview without taking room from it. Its size is fixed here because no layout will give it
    // one.
    addPoint->setFixedSize(30, 30);
    previewColumn->addStretch();
    previewRow->addWidget(previewButtons);
    // The preview's height is set on each resize; the project view takes the rest.
    editingColumn->addLayout(previewRow);
    editingColumn->addWidget(Label(editing, "lblAvertissementSequ"));

    auto* projectRow = Row();
    projectView_ = new DrawingSurface(editing, "pctTransf");
    projectRow->addWidget(projectView_, 1);
    viewButtons_ = new QWidget(editing);
    viewButtons_->setObjectName("viewButtons");
    auto* viewColumn = Column(viewButtons_, 0);
    auto* points = Check(viewButtons_, "chkVoirPoints");
    points->setIcon(Icon("point"));
    viewColumn->addWidget(points);
    auto* colours = Check(viewButtons_, "chkCouleurProfils");
    colours->setIcon(Icon("palette"));
    viewColumn->addWidget(colours);
    viewColumn->addWidget(PictureButton(viewButtons_, "cmdAgrandirRetrecir", "arrows-maximize"));
    auto* zoomBlock = Check(viewButtons_, "chkZoomProjet");
    zoomBlock->setIcon(Icon("zoom-in-area"));
    viewColumn->addWidget(zoomBlock);
    auto* zoomInfo = Label(viewButtons_, "pctZoomInfo");
    zoomInfo->setPixmap(Icon("zoom-question").pixmap(20, 20));
    viewColumn->addWidget(zoomInfo);
    auto* zoom = new QSlider(Qt::Vertical, viewButtons_);
    zoom->setObjectName("sliderZoom");
    // Without focus the slider cannot be reached by a click or the Tab key for keyboard input, so
    // the arrow keys stay with the control that had them.
    zoom->setFocusPolicy(Qt::NoFocus);
    viewColumn->addWidget(zoom, 1);
    projectRow->addWidget(viewButtons_);
    editingColumn->addLayout(projectRow, 1);
    views_->addWidget(editing);

    cutView_ = new DrawingSurface(views_, "pctDecoupe");
    views_->addWidget(cutView_);
    column->addWidget(views_, 1);

    entryStrip_ = new QWidget(side);
    entryStrip_->setObjectName("pctBandeauSaisie");
    auto* strip = Row(entryStrip_);
    strip->addWidget(Label(entryStrip_, "lblMesure"));
    for (int k = 0; k < 2; ++k) {
        strip->addWidget(Label(entryStrip_, ArrayName("lblMesures", k)));
        auto* edit = Edit(entryStrip_, ArrayName("txtMesures", k));
        edit->setMaximumWidth(80);
        strip->addWidget(edit);
    }
    strip->addWidget(Label(entryStrip_, "lblMetre"));
    // The fields keep their places whether the selection's size shows or not.
    strip->addStretch(1);
    strip->addWidget(Label(entryStrip_, "lblDimensionSelection"));
    // The warning shares the spare width with the stretch before the size label, each with a
    // factor of 1. While the warning is hidden, as it is at the start, that stretch takes it all.
    strip->addWidget(Label(entryStrip_, "lblAvertissementTransf"), 1);
    // Labels in the strip come and go, and some start out empty and hidden. The fixed height stops
    // the views above from being resized each time one of them changes.
    entryStrip_->setFixedHeight(26);
    column->addWidget(entryStrip_);
    return side;
}

// The panel is a child of the left panel but not an item of its layout. LayoutControls hides it at
// the start and PlaceOverlays gives it the whole rectangle of the left panel, so its column has to
// fit the height of the window.
void MainWindow::BuildValidationPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName("pctValidationDecoupe");
    panel->setAutoFillBackground(true);
    auto* column = Column(panel);
    column->addWidget(TitleLabel(panel, "lblCadreDecoupe", " Découpe "));

    auto* information = Frame(panel, "frameInformation", "Information");
    auto* informationColumn = Column(information, 2);
    informationColumn->addWidget(Label(information, "lblDureeDecoupe"));
    auto* warning = Label(information, "lblAvertissementDecoupe");
    informationColumn->addWidget(warning);
    informationColumn->addWidget(Progress(information, "progrbarChauffe"));
    // The run's progress: the bar, then the time gone and the time left.
    auto* runBar = Progress(information, "progrbarDecoupe");
    // A range up to 1000 instead of the usual 100 moves the bar in steps ten times finer, which
    // shows on a long run. Whoever sets the value has to count in thousandths.
    runBar->setMaximum(1000);
    informationColumn->addWidget(runBar);
    auto* times = Label(information, "lblTempsDecoupe");
    informationColumn->addWidget(times);
    // These two are hidden with no retained size set here, so the frame grows when a run shows
    // them.
    runBar->hide();
    times->hide();
    // A line even when empty: the run holds its place (see CutPart).
    HoldLine(warning);
    column->addWidget(information);

    auto* offset = Frame(panel, "frameDecalage", "Décaler le fil");
    // One choice a line: each says its value beside its picture.
    auto* offsetRow = Column(offset, 2);
    auto* offsetGroup = new QButtonGroup(offset);
    offsetGroup->setObjectName("optDecalage");
    const char* const offsetPictures[] = {"offset-inside", "offset-none", "offset-outside"};
    // The ids start at 1, hence the k - 1 for the picture. Id 2 gets offsetPictures[1],
    // "offset-none", and it is the one LayoutControls checks at the start.
    for (int k = 1; k <= 3; ++k)
        offsetRow->addWidget(WithPicture(Option(offset, ArrayName("optDecalage", k), {}, offsetGroup, k), offsetPictures[k - 1]));
    auto* expert = Frame(panel, "frmDecalageExpert", "Décaler le fil (mode Expert)");
    auto* expertGrid = new QGridLayout(expert);
    auto* expertGroup = new QButtonGroup(expert);
    expertGroup->setObjectName("optDecalageExpert");
    // The last index is included, so there are ExpertOffsetLast + 1 options. Name, id and offset
    // text all use the same k, which makes the checked id of the group enough to find the offset.
    for (int k = 0; k <= ExpertOffsetLast; ++k) {
        // Each option reads its offset ("-0.55"), the negative ones in the left
        // column, the positive ones in the right; its tooltip adds the slot width.
        const QString full = QString::fromLatin1(ExpertOffsetText(k));
        // section() keeps what stands before the first "mm", and returns the whole text if there
        // is none. The caption therefore depends on how ExpertOffsetText writes its unit.
        auto* option = Option(expert, ArrayName("optDecalageExpert", k), full.section("mm", 0, 0), expertGroup, k);
        option->setToolTip(full);
        // Option 0 stands alone in row 0. The others fill rows 1 to 5, one column after the other:
        // k = 1 goes to row 1, column 0, k = 5 to row 5, column 0, k = 6 to row 1, column 1. The
        // text box takes row 6 across two columns, so k = 11 would open a third column beside it.
        expertGrid->addWidget(option, k == 0 ? 0 : 1 + (k - 1) % 5, k == 0 ? 0 : (k - 1) / 5);
    }
    expertGrid->addWidget(TitleLabel(expert, "lblDecalageExpert", {}), 0, 1);
    expertGrid->addWidget(Edit(expert, "txtDecalageExpert"), 6, 0, 1, 2);
    // ShowOneOfPair later hides one of the two frames and sets its vertical policy to Ignored. A
    // stacked layout counts no height for such a widget, so the place shrinks to the frame in use
    // instead of staying as high as the taller Expert one.
    column->addWidget(Pair(panel, offset, expert));

    auto* heat = Frame(panel, "frameChauffeEnCoursDecoupe", "Chauffe");
    auto* heatRow = Row(heat);
    auto* lock = new QButtonGroup(heat);
    lock->setObjectName("optChauffePendantDecoupe");
    // The option on view is the action offered, not the state. At the start LayoutControls checks
    // index 1, OFF, but hides it and leaves ON in front: the heat is off and a click asks for it.
    // Code that needs the state has to read the checked id, not which option is visible.
    auto* lockOn = Option(heat, ArrayName("optChauffePendantDecoupe", 0), "ON", lock, 0);
    auto* lockOff = Option(heat, ArrayName("optChauffePendantDecoupe", 1), "OFF", lock, 1);
    heatRow->addWidget(Pair(heat, lockOn, lockOff));
    heatRow->addWidget(Slider(heat, "hscChauffePendantDecoupe", 1, 100, 10), 1);
    heatRow->addWidget(Label(heat, "lblChauffePendantDecoupe"));
    column->addWidget(heat);
    column->addWidget(HeatStateLabel(panel, "lblEtatChauffeDecoupe"));

    auto* action = Frame(panel, "frameAction", "Action");
    auto* actionRow = Row(action);
    actionRow->addWidget(PictureButton(action, "cmdFaireOrigineAvantDecoupe", "player-play"));
    actionRow->addWidget(PictureButton(action, "cmdExporterGCode", "file-export"));
    column->addWidget(action);
    auto* cancel = Frame(panel, "frameAnnulationStop", "Annuler");
    auto* cancelButton = PictureButton(cancel, "cmdAnnulerDecoupe", "x");
    auto* stopButton = PictureButton(cancel, "cmdSTOP", "player-stop");
    MakeStopLook(stopButton);
    // The cancel button is passed first and so stands in front; LayoutControls hides the stop
    // button until it is needed. Sharing one place puts the stop exactly where the cancel button
    // was.
    Row(cancel)->addWidget(Pair(cancel, cancelButton, stopButton));
    column->addWidget(cancel);
    column->addStretch();
}

// Built like the validation panel, as an overlay found by its name. It offers three ways on, each
// in a frame of its own: resume, return by a chosen route, or cancel.
void MainWindow::BuildStopResumePanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName("pctRepriseDecoupe");
    panel->setAutoFillBackground(true);
    auto* column = Column(panel);
    column->addWidget(TitleLabel(panel, "lblStopReprise", " Stop / Reprise "));
    auto* information = Frame(panel, "frameInformationStop", "Information");
    auto* informationColumn = Column(information, 2);
    informationColumn->addWidget(Label(information, "lblArretParBoutonStop"));
    informationColumn->addWidget(Label(information, "lblNumSegmentStop"));
    column->addWidget(information);
    auto* heat = Frame(panel, "frameModifierLaChauffe", "Chauffe");
    auto* heatRow = Row(heat);
    heatRow->addWidget(Slider(heat, "hscChauffeStop", 1, 100, 10), 1);
    heatRow->addWidget(Label(heat, "lblChauffeStop"));
    column->addWidget(heat);
    // The stop cools the wire; the return's warm-up heats it again.
    column->addWidget(HeatStateLabel(panel, "lblEtatChauffeStop"));
    auto* resume = Frame(panel, "frameReprendre", "Reprendre");
    Row(resume)->addWidget(PictureButton(resume, "cmdRepriseDecoupe", "player-play"));
    column->addWidget(resume);
    auto* back = Frame(panel, "frameRetourOrigine", "Retour");
    auto* backColumn = Column(back, 2);
    auto* route = Frame(back, "frameTrajetRetour", "Trajet");
    auto* routeColumn = Column(route, 2);
    // The ids follow the picture list: 0 is the diagonal, 1 the left, 2 the top. LayoutControls
    // checks 0, so a return has a route even if the user never chooses one.
    auto* routes = new QButtonGroup(route);
    routes->setObjectName("optTrajetRetour");
    const char* const routePictures[] = {"return-diagonal", "return-left", "return-top"};
    for (int k = 0; k < 3; ++k)
        routeColumn->addWidget(WithPicture(Option(route, ArrayName("optTrajetRetour", k), {}, routes, k), routePictures[k]));
    backColumn->addWidget(route);
    auto* go = PictureButton(back, "cmdLancerRetourApresStop", "home");
    auto* stop = PictureButton(back, "cmdStopRetourApresReprise", "player-stop");
    MakeStopLook(stop);
    // The start of the return stands in front and its stop is hidden at the start, as is the
    // progress bar below. LayoutControls names both buttons, so the pair must keep this order.
    backColumn->addWidget(Pair(back, go, stop));
    backColumn->addWidget(Progress(back, "progrbarRetour"));
    column->addWidget(back);
    auto* cancel = Frame(panel, "frameAnnulationReprise", "Annuler");
    Row(cancel)->addWidget(PictureButton(cancel, "cmdAnnulerReprise", "x"));
    column->addWidget(cancel);
    column->addStretch();
}

// When first shown, this overlay has little in it: LayoutControls hides the heating frame and the
// movement frame, which leaves the title, the heat state, the information lines and the buttons to
// quit.
void MainWindow::BuildManualPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName("pctFil");
    panel->setAutoFillBackground(true);
    auto* column = Column(panel);
    column->addWidget(TitleLabel(panel, "lblPiloterLeFil", " Piloter le fil "));

    auto* heat = Frame(panel, "frameChauffeFil", "Faire chauffer");
    auto* heatRow = Row(heat);
    auto* heatGroup = new QButtonGroup(heat);
    heatGroup->setObjectName("optChauffe");
    auto* on = Option(heat, ArrayName("optChauffe", 0), "ON", heatGroup, 0);
    auto* off = Option(heat, ArrayName("optChauffe", 1), "OFF", heatGroup, 1);
    heatRow->addWidget(Pair(heat, on, off));
    heatRow->addWidget(Slider(heat, "hscChauffeFilManuel", 1, 100, 10), 1);
    heatRow->addWidget(TitleLabel(heat, "lblChauffeManuel", "0%"));
    column->addWidget(heat);
    column->addWidget(HeatStateLabel(panel, "lblEtatChauffeFil"));

    auto* information = Frame(panel, "frameInformationFil", "Information");
    auto* informationColumn = Column(information, 2);
    // The lines come and go with the procedures; their room stays so the
    // buttons below never move under the pointer.
    for (QWidget* line : {static_cast<QWidget*>(Label(information, "lblProcedure")),
                          static_cast<QWidget*>(Label(information, "lblAvertissementFil")),
                          static_cast<QWidget*>(Label(information, "lblAvertissementFil2")),
                          static_cast<QWidget*>(Progress(information, "progrbarChauffeManu"))}) {
        // LayoutControls hides the progress bar at the start, yet its line stays reserved through
        // this policy. The policy is a copy and has to be set back on the widget to count.
        QSizePolicy policy = line->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        line->setSizePolicy(policy);
        informationColumn->addWidget(line);
        // An empty label is lower than one with a line of text.
        if (auto* label = qobject_cast<QLabel*>(line)) HoldLine(label);
    }
    column->addWidget(information);

    auto* move = Frame(panel, "frameFilManuel", "Déplacer");
    auto* moveColumn = Column(move, 2);
    auto* speedRow = Row();
    // The icon, the slider and the value of this row are shown in Expert mode only, by name in
    // ApplyModeLayout. The tower choice below does not depend on the mode.
    auto* speedIcon = Label(move, "imgVitesseManuel");
    speedIcon->setPixmap(Icon("gauge").pixmap(18, 18));
    speedRow->addWidget(speedIcon);
    speedRow->addWidget(Slider(move, "hscVitesseManuel", 1, 60, 5), 1);
    speedRow->addWidget(Label(move, "lblValeurVitesseManuel"));
    moveColumn->addLayout(speedRow);
    // Which towers a jog moves: both together, or one alone to square the wire.
    auto* towersRow = Row();
    towersRow->addWidget(Label(move, "lblToursManuel", "Tours"));
    // The towers are one exclusive choice, apart from the direction and from GO/STOP: id 0 is
    // both, 1 the left, 2 the right.
    auto* towersGroup = new QButtonGroup(move);
    towersGroup->setObjectName("optToursManuel");
    const char* const towerCaptions[] = {"Les deux", "Gauche", "Droite"};
    for (int k = 0; k < 3; ++k)
        towersRow->addWidget(Option(move, ArrayName("optToursManuel", k), towerCaptions[k], towersGroup, k));
    towersRow->addStretch();
    moveColumn->addLayout(towersRow);
    auto* arrows = Frame(move, "frmFleches", "Manu");
    auto* arrowGrid = new QGridLayout(arrows);
    auto* arrowGroup = new QButtonGroup(arrows);
    arrowGroup->setObjectName("optManuel");
    // Eight directions around the GO/STOP pair, row by row from the top left.
    const struct {
        const char* icon;
        int row, column;
    } directions[] = {{"arrow-up-left", 0, 0},   {"arrow-up", 0, 1},   {"arrow-up-right", 0, 2},
                      {"arrow-left", 1, 0},      {"arrow-right", 1, 2}, {"arrow-down-left", 2, 0},
                      {"arrow-down", 2, 1},      {"arrow-down-right", 2, 2}};
    // The position in the table is the id of the direction: k = 4 is "arrow-right" in row 1,
    // column 2, and k = 6, which LayoutControls checks at the start, is "arrow-down". No entry
    // uses row 1, column 1, the cell left for GO/STOP. Moving an arrow on screen means changing
    // its row and column, not its place in the table.
    for (int k = 0; k < 8; ++k)
        arrowGrid->addWidget(PictureOption(arrows, ArrayName("optManuel", k), directions[k].icon, arrowGroup, k),
                             directions[k].row, directions[k].column);
    // A group of its own keeps the chosen direction checked when GO or STOP is pressed. As with
    // the heating, STOP starts checked but hidden, and GO is the one on view.
    auto* goGroup = new QButtonGroup(arrows);
    goGroup->setObjectName("optGoManuel");
    auto* goButton = Option(arrows, ArrayName("optGoManuel", 0), "GO", goGroup, 0);
    auto* stopButton = Option(arrows, ArrayName("optGoManuel", 1), "STOP", goGroup, 1);
    MakeStopLook(stopButton);
    arrowGrid->addWidget(Pair(arrows, goButton, stopButton), 1, 1);
    moveColumn->addWidget(arrows);
    auto* automatic = Frame(move, "frameOriginesManu", "Auto");
    auto* automaticRow = Row(automatic);
    // Stop is a member of the same exclusive group as the two axes, so choosing it releases Y or
    // X. LayoutControls checks it at the start, which leaves neither axis selected. The options
    // have plain names instead of indexed ones, so they are looked up one by one.
    auto* homeGroup = new QButtonGroup(automatic);
    homeGroup->setObjectName("optHome");
    automaticRow->addWidget(Option(automatic, "optHomeY", "Y", homeGroup, 0));
    automaticRow->addWidget(Option(automatic, "optHomeX", "X", homeGroup, 1));
    automaticRow->addWidget(Option(automatic, "optAnnulerHome", "Stop", homeGroup, 2));
    moveColumn->addWidget(automatic);
    column->addWidget(move);

    auto* quit = Frame(panel, "frameAnnulationFil", "Annuler / Quitter");
    auto* quitRow = Row(quit);
    quitRow->addWidget(PictureButton(quit, "cmdAnnulerFil", "x"));
    quitRow->addWidget(PictureButton(quit, "cmdReinitialiserSimulation", "refresh"));
    column->addWidget(quit);
    column->addStretch();
}

} // namespace plz::ui
