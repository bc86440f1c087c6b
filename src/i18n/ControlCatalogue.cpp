/*
 * Holds the fixed list of interface texts that can be translated, each identified by a window name
 * and a key, and answers whether a given pair is in it. A key is a control or text name, a dot,
 * and the property that carries the text. The list is assembled on the first request, kept for the
 * rest of the run and shared by later callers, and the membership test searches that same list. A
 * new translatable text therefore has to be added to the builder before either function knows of
 * it.
 */
#include "i18n/ControlCatalogue.h"

#include <algorithm>

namespace plz {

namespace {

// These names are the window half of the pairs below and are compared character for character,
// case included. Changing a spelling here moves all the slots built from that constant to the new
// name, and lookups under the old name then return false.
constexpr std::string_view Welcome = "frmSplashScreen";
constexpr std::string_view About = "frmAboutAndSettings";
constexpr std::string_view Notice = "frmDecoupeInactive";
// The same word also begins the key "frmParametres.title", which is listed under the About window.
// The window of a slot therefore cannot be worked out from its key, and both halves have to be
// given.
constexpr std::string_view MachineDialog = "frmParametres";
constexpr std::string_view TextDialog = "frmTexte";
constexpr std::string_view GcodeMachines = "frmMachinesGCode";
constexpr std::string_view Image = "frmImpConv";
constexpr std::string_view Main = "frmPlenzor";
constexpr std::string_view PanelDialog = "frmPanneauAile";
constexpr std::string_view View3D = "frmVue3D";
// Not a window: texts the program shows outside any translated control (file
// dialogs, boxes with texts of their own, the reasons a file cannot be read).
constexpr std::string_view Texts = "texts";

// Builds the list from a literal block followed by loops and single additions. Nothing here checks
// for a pair entered twice, so look through the later blocks as well before adding one. The
// position of an entry has no effect on the membership test, but it is the order callers see when
// they walk the list.
std::vector<ControlSlot> BuildCatalogue() {
    // Makes std::string copies of both views, so the entries do not depend on the storage the
    // views point to.
    auto slot = [](std::string_view window, std::string_view key) {
        return ControlSlot{std::string(window), std::string(key)};
    };
    // Keys are written out whole in this block because the property changes from line to line:
    // windowTitle for the caption of a window, title for a frame inside it, then text and toolTip.
    // The loops further down add one fixed property to many control names instead.
    std::vector<ControlSlot> slots = {
        slot(Welcome, "frmSplashScreen.windowTitle"),
        slot(Welcome, "lblCliquez.text"),
        slot(Welcome, "cmdPasDeMachine.text"),

        slot(About, "frmAboutAndSettings.windowTitle"),
        slot(About, "lblVersion.text"),
        slot(About, "lblTitle.text"),
        slot(About, "lblParametres.text"),
        slot(About, "lblTraduction.text"),
        slot(About, "frmParametres.title"),
        slot(About, "frmAPropos.title"),
        slot(About, "frmModeExpert.title"),
        slot(About, "chkActiverLeChangementDeMode.text"),
        slot(About, "optNormalExpert_0.text"),
        slot(About, "optNormalExpert_1.text"),

        slot(Notice, "lblDecoupeInactive.text"),

        slot(MachineDialog, "frmParametres.windowTitle"),
        slot(MachineDialog, "lblDistanceToursType.text"),

        slot(TextDialog, "frmTexte.windowTitle"),
        slot(TextDialog, "lblTexte.text"),
        slot(TextDialog, "lblPolice.text"),
        slot(TextDialog, "lblHauteur.text"),
        slot(GcodeMachines, "frmMachinesGCode.windowTitle"),

        slot(Image, "frmImporterImage.title"),
        slot(Image, "frmRecadrer.title"),
        slot(Image, "frmApercu.title"),
        slot(Image, "frmLisserTransferer.title"),
        slot(Image, "cmdImporterImage_0.toolTip"),
        slot(Image, "cmdImporterImage_1.toolTip"),
        slot(Image, "cmdRecadrerLaSelection.toolTip"),
        slot(Image, "optApercu_0.toolTip"),
        slot(Image, "optApercu_1.toolTip"),
        slot(Image, "optInterieur_0.toolTip"),
        slot(Image, "optInterieur_1.toolTip"),
        slot(Image, "cmdContoursLissageTransfert.toolTip"),
        slot(Image, "chkVoirPointsVecto.toolTip"),
        slot(Image, "cmdSauverVecto.toolTip"),
        slot(Image, "cmdQuitterImpConv.toolTip"),

        slot(Main, "SSTab1.tabText_0"),
        slot(Main, "SSTab1.tabText_1"),
    };
    // Adds ".text" to labels, buttons and a check box alike, so "lblPort" becomes the slot
    // "lblPort.text" of the G-code machines window. Only bare control names belong in this list:
    // writing "lblPort.text" here would produce "lblPort.text.text", which no lookup for the real
    // key would match.
    for (std::string_view control :
         {"lblNomMachine", "lblCourseX", "lblCourseY", "lblMargeCourse", "lblAvanceRapide", "lblAvanceMaxi",
          "lblPleineChauffe", "lblMiseEnTemperature", "lblAccelerationX", "lblAccelerationY",
          "lblDeviationJonction", "lblAxes", "lblPort", "lblBauds", "chkPriseOrigine", "cmdValeursControleur", "cmdNouvelleMachine",
          "cmdEnregistrerMachine", "cmdSupprimerMachine", "cmdFermerMachines", "lblDistanceTours"})
        slots.push_back({std::string(GcodeMachines), std::string(control) + ".text"});
    for (std::string_view label : {"lblBoiteOutils", "lblAlignerAjuster", "lblDimensionsBloc", "lblTitreChauffe",
                                   "lblTrajet", "lblDecoupe", "lblFil", "lblCadreDecoupe", "lblStopReprise",
                                   "lblPiloterLeFil"})
        slots.push_back({std::string(Main), std::string(label) + ".text"});
    // Two of these controls, cmdAjusterAuBloc and chkLiensAutour, come back in the tooltip loop
    // below. That is no duplicate, since the property is part of the key: "cmdAjusterAuBloc.text"
    // and "cmdAjusterAuBloc.toolTip" are separate slots, and removing one leaves the other in
    // place.
    for (std::string_view caption : {"lblDepassementBloc", "cmdAjusterAuBloc", "lblCoteBloc_0", "lblCoteBloc_1",
                                     "chkLiensAutour", "lblSaignee"})
        slots.push_back({std::string(Main), std::string(caption) + ".text"});
    // Frames take ".title", not the ".windowTitle" used for windows. This also holds for the names
    // here that start with "frm", such as frmFleches, which is a key inside the main window and
    // not a window name of its own.
    for (std::string_view frame :
         {"frameEntreeBloc", "frameSortieBloc", "frameSimulation", "frameManuel", "frameProcedures",
          "frameDecalage", "frmDecalageExpert", "frameInformation", "frameAction", "frameAnnulationStop", "frameChauffeEnCoursDecoupe",
          "frameInformationStop", "frameModifierLaChauffe", "frameRetourOrigine", "frameTrajetRetour",
          "frameReprendre", "frameAnnulationReprise", "frameChauffeFil", "frameInformationFil", "frameFilManuel",
          "frameAnnulationFil", "frmFleches"})
        slots.push_back({std::string(Main), std::string(frame) + ".title"});
    slots.push_back({std::string(Main), "lblToursManuel.text"});
    // The number after the underscore is part of the control name, so each member of a group needs
    // its own entry. A lookup of plain "optToursManuel.text" finds nothing.
    for (std::string_view option : {"optToursManuel_0", "optToursManuel_1", "optToursManuel_2"})
        slots.push_back({std::string(Main), std::string(option) + ".text"});
    // Everything in this list gets ".toolTip", whatever kind of control it is. A control that also
    // shows a translated caption needs a second entry elsewhere; cmdMachinesGCode, for instance,
    // has its ".text" slot added near the end of this function.
    for (std::string_view control :
         {"cmdNouveauProjet", "cmdOuvrirFichierSequ", "cmdTexte", "cmdSauver_0", "cmdSauver_1", "cmdLangue", "cmdSettings",
          "cmdRafraichir", "cmdEffacerFichier", "cmdImporterProfil", "cmdSimulation", "optOutils_4", "optOutils_5",
          "optOutils_2", "optOutils_1", "optOutils_0", "optOutils_6", "cmdUndo_0", "cmdUndo_1", "cmdPoubelle",
          "cmdInsererPoint", "cmdDupliquer", "cmdMiroir", "cmdInverser", "cmdAligner_0", "cmdAligner_1",
          "cmdAligner_2", "cmdAligner_3", "cmdAligner_4", "cmdAligner_5", "chkCentrer_0", "chkCentrer_1",
          "chkCentrer_2", "chkVoirPoints", "chkCouleurProfils", "cmdAgrandirRetrecir", "chkZoomProjet",
          "pctZoomInfo", "cmdGestionMatiere_0", "cmdGestionMatiere_1", "cmdGestionMatiere_2", "cmdDecouper",
          "cmdDeplacementsManuels", "cmdPlierLePortique", "cmdRetourOrigine", "optDecalage_1", "optDecalage_2",
          "optDecalage_3", "cmdFaireOrigineAvantDecoupe", "cmdAnnulerDecoupe", "cmdSTOP", "optTrajetRetour_0",
          "optTrajetRetour_1", "optTrajetRetour_2", "cmdLancerRetourApresStop", "cmdStopRetourApresReprise",
          "cmdRepriseDecoupe", "cmdAnnulerReprise", "optChauffe_0", "optChauffe_1", "optGoManuel_0",
          "optGoManuel_1", "cmdAnnulerFil", "cmdReinitialiserSimulation", "optHomeY", "optHomeX", "optAnnulerHome", "comboMachineDecoupe",
          "cmdMachinesGCode", "cmdExporterGCode", "cmdAfficherSensSequ",
          "cmdMiroirFichierSource", "cmdInverserSensSequ", "pctAjoutPoint", "optEntrerBloc_0", "optEntrerBloc_1",
          "optEntrerBloc_2", "optSortirBloc_0", "optSortirBloc_1", "optSortirBloc_2", "cmdAjusterAuBloc", "chkLiensAutour",
          "txtSaignee", "txtDecalageExpert", "cmdPanneauAile", "cmdNaca", "cmdVue3D", "lstMessagesPanneau"})
        slots.push_back({std::string(Main), std::string(control) + ".toolTip"});
    // The keys carry their own property because windowTitle, text, toolTip and title are mixed
    // here. The loop adds only the window name, so a key entered without its property would be
    // stored as it stands and not match a lookup that includes one.
    for (std::string_view key : {"frmPanneauAile.windowTitle", "lblSectionEmplanture.text", "cboSectionEmplanture.toolTip", "cmdFichierEmplanture.toolTip", "lblSectionSaumon.text", "cboSectionSaumon.toolTip", "cmdFichierSaumon.toolTip", "lblCordeEmplanture.text", "lblCordeSaumon.text", "lblEnvergure.text", "lblFleche.text", "lblRehausse.text", "lblVrillage.text", "lblPivot.text", "lblPointsParFace.text", "lblCoteEmplanture.text", "optCoteEmplanture_0.text", "optCoteEmplanture_1.text", "lblEcartTour.text", "lblKerfSaumon.text", "frmLongerons.title", "lblLongeronPosition.text", "lblLongeronLargeur.text", "lblLongeronProfondeur.text", "lblLongeronDessous.text", "chkLongeron_0.text", "chkLongeron_1.text", "chkLongeron_2.text", "lblVueSections.text", "lblVueDessus.text", "cmdOKPanneau.text", "cmdAnnulerPanneau.text"})
        slots.push_back({std::string(PanelDialog), std::string(key)});
    for (std::string_view key : {"frmVue3D.windowTitle", "lblAideVue3D.text"})
        slots.push_back({std::string(View3D), std::string(key)});
    // These keys are complete too, since a message can have a text, a title or both: "trashDone"
    // has the two, "openFile" only a text and "openProject" only a title. Asking for
    // "openFile.title" therefore gives false.
    for (std::string_view text : {
         "openFile.text",
         "saveFile.text",
         "importFiles.text",
         "importFolder.text",
         "filterProject.text",
         "filterDrawing.text",
         "filterPoints.text",
         "filterAirfoil.text",
         "filterPlotter.text",
         "filterEps.text",
         "filterComplex.text",
         "filterFc.text",
         "filterKnown.text",
         "filterAll.text",
         "filterImages.text",
         "filterContours.text",
         "trashNothing.text",
         "trashNothing.title",
         "trashDone.text",
         "trashDone.title",
         "trashFailed.text",
         "trashFailed.title",
         "vectoriseWindow.text",
         "vectoriseSave.text",
         "vectoriseOutlines.text",
         "vectoriseThreshold.text",
         "vectoriseCropHint.text",
         "vectoriseMenu.text",
         "vectoriseImport.text",
         "vectorisePaste.text",
         "vectoriseCannotShow.text",
         "vectoriseNoClipboardPicture.text",
         "vectoriseNoOutline.text",
         "readCannotOpen.text",
         "readBadFormat.text",
         "readBadNumber.text",
         "readNothingDrawn.text",
         "readTooLarge.text",
         "readUnknownType.text",
         "readAtLine.text",
         "readIncomplete.title",
         "readIncomplete.text",
         "materialDatabase.text",
         "materialName.text",
         "cuttingDisabled.text",
         "openProject.title",
         "nacaDigits.title",
         "nacaDigits.text",
         "sectionFile.text"})
        slots.push_back({std::string(Texts), std::string(text)});
    // From here on the entries go to several windows in turn, so the slots of one window are not
    // all next to each other: the welcome window has some at the very start and more here. Code
    // that walks the list has to compare the window of each slot and not stop at the first change.
    slots.push_back({std::string(Welcome), "lblLangueAccueil.text"});
    slots.push_back({std::string(Welcome), "cmdMachineGCodeAccueil.text"});
    slots.push_back({std::string(Welcome), "cmdSimulateurGrbl.text"});
    slots.push_back({std::string(About), "cmdMachinesGCodeReglages.text"});
    slots.push_back({std::string(About), "cmdChoisirMachine.text"});
    slots.push_back({std::string(Main), "cmdMachinesGCode.text"});
    // The text and the title of one message are two slots, and adding or removing only one of them
    // leaves the message half covered.
    slots.push_back({std::string(Texts), "chooseMachineAgain.text"});
    slots.push_back({std::string(Texts), "chooseMachineAgain.title"});
    slots.push_back({std::string(GcodeMachines), "cmdRafraichirPorts.text"});
    slots.push_back({std::string(GcodeMachines), "cmdTesterConnexion.text"});
    slots.push_back({std::string(Texts), "connectionFound.text"});
    slots.push_back({std::string(Texts), "connectionFailed.text"});
    slots.push_back({std::string(Texts), "projectEndsEarly.text"});
    slots.push_back({std::string(Texts), "defaultMaterial.text"});
    slots.push_back({std::string(Texts), "libraryRoot.text"});
    slots.push_back({std::string(Texts), "libraryShapes.text"});
    slots.push_back({std::string(Texts), "libraryProfiles.text"});
    slots.push_back({std::string(Texts), "libraryMyCuts.text"});
    // The eight numbered options, 0 to 7, need one slot each, as the lookup compares whole keys
    // and knows no ranges or patterns.
    slots.push_back({std::string(Main), "optManuel_0.toolTip"});
    slots.push_back({std::string(Main), "optManuel_1.toolTip"});
    slots.push_back({std::string(Main), "optManuel_2.toolTip"});
    slots.push_back({std::string(Main), "optManuel_3.toolTip"});
    slots.push_back({std::string(Main), "optManuel_4.toolTip"});
    slots.push_back({std::string(Main), "optManuel_5.toolTip"});
    slots.push_back({std::string(Main), "optManuel_6.toolTip"});
    slots.push_back({std::string(Main), "optManuel_7.toolTip"});
    return slots;
}

} // namespace

const std::vector<ControlSlot>& TranslatedControls() {
    // A local static is initialised once, on the first call, and the language makes that safe when
    // threads call at the same time. The returned reference stays valid until the statics are
    // destroyed at program exit, so callers can hold it without copying the list.
    static const std::vector<ControlSlot> slots = BuildCatalogue();
    return slots;
}

bool IsTranslatedControl(std::string_view window, std::string_view key) {
    const auto& slots = TranslatedControls();
    // Both halves must match exactly: "lblTexte.text" is found under "frmTexte" but not under
    // "frmPlenzor". The search runs from the start and stops at the first match, so an unknown
    // pair costs a pass over the whole list.
    return std::any_of(slots.begin(), slots.end(),
                       [&](const ControlSlot& slot) { return slot.Window == window && slot.Key == key; });
}

} // namespace plz
