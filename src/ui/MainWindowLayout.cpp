// Where the controls stand: the initial state of the panels, the pairs that
// share one place, the overlays, and the cut tab's arrangement by mode.
#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>

#include "ui/MainWindow.h"
#include "ui/Widgets.h"

namespace plz::ui {

void MainWindow::LayoutControls() {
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
    for (const char* overlay : {"pctMasquage", "pctValidationDecoupe", "pctRepriseDecoupe", "pctFil"})
        Control<QWidget>(overlay)->hide();
    Control<QWidget>("cmdStopRetourApresReprise")->hide();
    Control<QWidget>("progrbarRetour")->hide();
    Control<QWidget>("progrbarChauffeManu")->hide();
    Control<QWidget>("frameFilManuel")->hide();
    Control<QWidget>("frameChauffeFil")->hide();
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
    const bool expert = mode == "Expert";
    for (const char* name : {"imgVitesse", "hscVitesseBDD", "lblVitesseDecoupe", "imgVitesseManuel", "hscVitesseManuel",
                             "lblValeurVitesseManuel"})
        Control<QWidget>(name)->setVisible(expert);
    Control<QWidget>("frameDecalage")->setVisible(!expert);
    Control<QWidget>("frmDecalageExpert")->setVisible(expert);
    Control<QAbstractButton>("cmdSettings")->setIcon(Icon(expert ? "settings-bolt" : "settings"));
}

void MainWindow::PlaceOverlays() {
    for (const char* overlay : {"pctMasquage", "pctValidationDecoupe", "pctRepriseDecoupe", "pctFil"}) {
        QWidget* panel = Control<QWidget>(overlay);
        panel->setGeometry(leftPanel_->rect());
        panel->raise();
    }
}

} // namespace plz::ui
