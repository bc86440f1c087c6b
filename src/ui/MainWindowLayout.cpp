// Where the controls stand: one font for every text, the initial state of the
// panels, the pairs that share one place, the overlays, and the cut tab's
// arrangement by mode.
#include <algorithm>
#include <cmath>
#include <string_view>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabWidget>

#include "ui/Fonts.h"
#include "ui/MainWindow.h"
#include "ui/Widgets.h"

namespace plz::ui {
namespace {

// The panel titles and the heat labels read in bold; every other text of the
// window in the regular font.
const char* const BoldTexts[] = {"lblBoiteOutils", "lblAlignerAjuster", "lblDimensionsBloc", "lblTitreChauffe",
                                 "lblTrajet",      "lblDecoupe",        "lblFil",            "lblCadreDecoupe",
                                 "lblStopReprise", "lblPiloterLeFil",   "lblChauffeDecoupe", "lblChauffeManuel",
                                 "lblDecalageExpert"};

const char* const Overlays[] = {"pctMasquage", "pctValidationDecoupe", "pctRepriseDecoupe", "pctFil"};

void ApplyFonts(QWidget& window) {
    window.setFont(PlainFont());
    for (const char* name : BoldTexts)
        if (auto* label = window.findChild<QWidget*>(name)) label->setFont(BoldFont());
}

// The cut tab from top to bottom. The tops (in twips, 15 to the pixel) are
// those of the tab's first design; the gap above a control is what is left of
// the distance between two tops once the control above has taken its height,
// so the tab keeps its rhythm whatever the font. A height given here is the
// height the first design gave that control, where it set one.
struct CutTabPlace {
    const char* Name;
    int Top[2];     // Normal, Expert
    int Height[2];  // 0: the control's own height
};
const CutTabPlace CutTabColumn[] = {
    {"lblTrajet", {510, 500}, {0, 0}},
    // Entry, exit and simulation stand side by side: with the pictures of
    // their options, the entry and exit frames one above the other would
    // leave the tab too short for a 720-pixel window.
    {"frameEntreeBloc", {825, 805}, {0, 0}},
    {"frameSortieBloc", {825, 805}, {0, 0}},
    // How the wire goes from one piece to the next belongs with its way in and out.
    {"chkLiensAutour", {2400, 2380}, {0, 0}},
    {"lblTitreChauffe", {2820, 2800}, {0, 0}},
    {"frameMateriaux", {3090, 3080}, {2210, 2440}},
    {"lblDecoupe", {5520, 5700}, {0, 0}},
    {"cmdDecouper", {5880, 6065}, {0, 0}},  // the machine's row stands above it
    {"lblFil", {6855, 6975}, {0, 0}},
    {"frameManuel", {7155, 7260}, {0, 0}},
    {"frameProcedures", {8310, 8360}, {0, 0}},
};
constexpr double TwipsPerPixel = 15.0;
constexpr int SmallestGap = 2;
constexpr int LargestGap = 24;
constexpr int MachineRowGap = 6;

int GapBelow(const CutTabPlace& above, const CutTabPlace& below, QWidget* aboveControl, int mode) {
    const double distance = (below.Top[mode] - above.Top[mode]) / TwipsPerPixel;
    const double height = above.Height[mode] > 0 ? above.Height[mode] / TwipsPerPixel
                                                 : static_cast<double>(aboveControl->sizeHint().height());
    return std::clamp(static_cast<int>(std::lround(distance - height)), SmallestGap, LargestGap);
}

// A gap that gives way when the window is too short for the whole tab.
void AddGap(QBoxLayout* layout, int pixels) {
    layout->addSpacerItem(new QSpacerItem(0, pixels, QSizePolicy::Minimum, QSizePolicy::Preferred));
}

// The wire-offset frames share one place and the mode shows one of them: the
// place takes the height of the one shown.
void ShowOneOfPair(QWidget* first, QWidget* second, bool showSecond) {
    first->setVisible(!showSecond);
    second->setVisible(showSecond);
    first->setSizePolicy(QSizePolicy::Preferred, showSecond ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    second->setSizePolicy(QSizePolicy::Preferred, showSecond ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    (showSecond ? second : first)->raise();
    if (QWidget* place = first->parentWidget(); qobject_cast<QStackedLayout*>(place->layout())) {
        place->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        place->updateGeometry();
    }
}

void CollectWidgets(QLayout* layout, QList<QWidget*>& widgets) {
    for (int k = 0; k < layout->count(); ++k) {
        QLayoutItem* item = layout->itemAt(k);
        if (QWidget* w = item->widget()) widgets << w;
        else if (QLayout* inner = item->layout()) CollectWidgets(inner, widgets);
    }
}

// Lays the cut tab out again for a mode: the order of CutTabColumn, the
// entry and exit frames one above the other with the simulation frame beside
// them, and the gaps of that mode.
void ArrangeCutTab(QWidget* tab, bool expert) {
    const int mode = expert ? 1 : 0;
    auto find = [tab](const char* name) { return tab->findChild<QWidget*>(name); };
    QList<QWidget*> before;
    if (QLayout* old = tab->layout()) {
        CollectWidgets(old, before);
        delete old;  // its widgets stay where they belong, only the arrangement goes
    }
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    QList<QWidget*> placed;
    const size_t count = std::size(CutTabColumn);
    for (size_t k = 0; k < count; ++k) {
        const CutTabPlace& place = CutTabColumn[k];
        QWidget* control = find(place.Name);
        if (!control) continue;
        const std::string_view name = place.Name;
        // The gap above the exit frame is inside the entry frame's column.
        if (k > 0 && name != "frameSortieBloc")
            if (QWidget* aboveControl = find(CutTabColumn[k - 1].Name))
                AddGap(column, GapBelow(CutTabColumn[k - 1], place, aboveControl, mode));
        if (name == "frameEntreeBloc") {
            // Entry, exit and simulation in one row, their tops aligned.
            auto* row = new QHBoxLayout;
            row->setSpacing(4);
            row->addWidget(control, 1, Qt::AlignTop);
            for (const char* beside : {"frameSortieBloc", "frameSimulation"})
                if (QWidget* frame = find(beside)) {
                    row->addWidget(frame, 1, Qt::AlignTop);
                    placed << frame;
                }
            column->addLayout(row);
        } else if (name == "frameSortieBloc") {
            continue;  // placed with the entry frame
        } else if (name == "cmdDecouper") {
            // The machine that cuts right above the command that cuts with it.
            if (QWidget* machine = find("pctMachineDecoupe")) {
                column->addWidget(machine);
                AddGap(column, MachineRowGap);
                placed << machine;
            }
            column->addWidget(control, 0, Qt::AlignHCenter);
        } else {
            column->addWidget(control);
        }
        placed << control;
    }
    // Controls the design above does not know stay in the tab, below the others.
    for (QWidget* w : before)
        if (!placed.contains(w)) column->addWidget(w);
    column->addStretch(1);
}

} // namespace

void MainWindow::LayoutControls() {
    ApplyFonts(*this);
    Control<QSlider>("sliderZoom")->lower();
    views_->setCurrentIndex(0);
    Control<QWidget>("cmdSimulation")->hide();
    Control<QWidget>("chkZoomDecoupe")->hide();
    tabs_->setCurrentIndex(0);
    Control<QWidget>("txtBloc", 0)->setEnabled(true);
    Control<QWidget>("txtBloc", 1)->setEnabled(true);
    Control<QWidget>("cmdSauver", 1)->setEnabled(false);
    Control<QWidget>("progrbarChauffe")->hide();
    Control<QWidget>("cmdSTOP")->hide();
    for (const char* overlay : Overlays) Control<QWidget>(overlay)->hide();
    Control<QWidget>("cmdStopRetourApresReprise")->hide();
    Control<QWidget>("progrbarRetour")->hide();
    Control<QWidget>("progrbarChauffeManu")->hide();
    Control<QWidget>("frameFilManuel")->hide();
    Control<QWidget>("frameChauffeFil")->hide();
    // Pairs sharing one place: the first in front, the place as large as the
    // larger of the two so that neither is cut off when it comes to the front.
    // Of the toggles only the front one shows: it is the action offered.
    for (const char* front : {"optChauffe_0", "optGoManuel_0", "optChauffePendantDecoupe_0", "cmdAnnulerDecoupe",
                              "cmdLancerRetourApresStop"}) {
        QWidget* first = Control<QWidget>(front);
        first->raise();
        if (QWidget* place = first->parentWidget(); qobject_cast<QStackedLayout*>(place->layout()))
            place->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    for (const char* back : {"optChauffe_1", "optGoManuel_1", "optChauffePendantDecoupe_1"}) Control<QWidget>(back)->hide();
    Control<QAbstractButton>("optChauffe", 1)->setChecked(true);
    Control<QAbstractButton>("optGoManuel", 1)->setChecked(true);
    Control<QAbstractButton>("optManuel", 6)->setChecked(true);
    Control<QAbstractButton>("optAnnulerHome")->setChecked(true);
    Control<QAbstractButton>("optEntrerBloc", 0)->setChecked(true);
    Control<QAbstractButton>("optSortirBloc", 2)->setChecked(true);
    Control<QAbstractButton>("optDecalage", 2)->setChecked(true);
    Control<QAbstractButton>("optDecalageExpert", 0)->setChecked(true);
    Control<QAbstractButton>("optChauffePendantDecoupe", 1)->setChecked(true);
    Control<QAbstractButton>("optTrajetRetour", 0)->setChecked(true);
    Control<QLabel>("lblChauffeManuel")->setText("0%");
    for (const char* name : {"lblMesure", "lblAvertissementTransf", "lblAvertissementSequ", "lblAvertissementDecoupe"}) {
        Control<QLabel>(name)->clear();
        Control<QLabel>(name)->hide();
    }
    Control<QWidget>("lblDimensionSelection")->hide();
    PlaceOverlays();
}

void MainWindow::ApplyModeLayout(const std::string& mode) {
    // Only the exact word gives the Expert layout.
    const bool expert = mode == "Expert";
    for (const char* name : {"imgVitesse", "hscVitesseBDD", "lblVitesseDecoupe", "imgVitesseManuel", "hscVitesseManuel",
                             "lblValeurVitesseManuel"})
        Control<QWidget>(name)->setVisible(expert);
    ShowOneOfPair(Control<QWidget>("frameDecalage"), Control<QWidget>("frmDecalageExpert"), expert);
    Control<QAbstractButton>("cmdSettings")->setIcon(Icon(expert ? "settings-bolt" : "settings"));
    ArrangeCutTab(tabs_->widget(1), expert);
}

void MainWindow::PlaceOverlays() {
    // Each overlay covers the tab control from the window's top to its bottom.
    for (const char* overlay : Overlays) {
        QWidget* panel = Control<QWidget>(overlay);
        panel->setGeometry(leftPanel_->rect());
        panel->raise();
    }
}

} // namespace plz::ui
