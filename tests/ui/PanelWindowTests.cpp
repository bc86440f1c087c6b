// Wing panels in the window: the panel dialog's checks and pictures, the
// panel placed from the editor, the cut tab's faces, towers and messages, the
// 3D view, the library's NACA button and small drawings, and a panel cut on
// the simulated machine.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "GuiTestSupport.h"
#include "Panels.h"
#include "core/Labels.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "panels/CutSession.h"
#include "ui/ApplyTexts.h"
#include "ui/CutPart.h"
#include "settings/GcodeMachine.h"
#include "settings/MachineType.h"
#include "ui/DrawingSurface.h"
#include "ui/GcodeMachineDialog.h"
#include "ui/MachineTypeDialog.h"
#include "ui/EditorPart.h"
#include "ui/GcodeCutPart.h"
#include "ui/LibraryPart.h"
#include "ui/PanelDialog.h"
#include "ui/PanelView3D.h"
#include "ui/Widgets.h"

namespace plz {
namespace {

// The panel tests' NACA 2412 root and 0009 tip, with chords whose towers the
// simulated machine's travel holds, not yet placed.
WingPanel ExamplePanel() {
    WingPanel panel = test::ExamplePanel();
    panel.RootChord = 200.0f;
    panel.TipChord = 120.0f;
    panel.Placement = {};
    return panel;
}

bool Refused(QWidget* field) { return field->property("refused").toBool(); }

int CountColour(const QImage& layer, QRgb colour) {
    int count = 0;
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x) count += (layer.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
}

bool HasColour(const QImage& layer, QRgb colour) { return CountColour(layer, colour) > 0; }

struct PanelGui : test::SimulatedMachineGui {
    ui::EditorPart* Editor() { return window->findChild<ui::EditorPart*>(); }
    ui::CutPart& Cut() { return window->findChild<ui::GcodeCutPart*>("GcodeCutPart")->Cut(); }
    CutSession& Session() { return *Cut().Session(); }
    // The panel placed through the editor's command, as the dialog would give it.
    void PlacePanel(const WingPanel& panel) {
        Editor()->AskPanel = [panel](const std::optional<WingPanel>&) { return std::optional(panel); };
        Click("cmdPanneauAile");
        ASSERT_TRUE(window->App().CurrentProject.Panel.has_value());
    }
    // The window shown at a size its cut tab fits, the panel placed and the cut tab open.
    void OpenOnCutTab(const WingPanel& panel) {
        window->resize(1100, 760);
        window->show();
        ASSERT_NO_FATAL_FAILURE(PlacePanel(panel));
        window->Tabs()->setCurrentIndex(1);
        QApplication::processEvents();
    }
    // The cut asked for: the validation panel opens.
    void AskCut() {
        Click("cmdDecouper");
        ASSERT_FALSE(Hidden("pctValidationDecoupe"));
    }
};

struct BadValue {
    const char* Field;     // the control that is typed into
    const char* Text;
    const char* Marked;    // the control marked
};

TEST(PanelDialogGui, ABadValueMarksItsFieldExplainsItAndDisablesOk) {
    const BadValue cases[] = {
        {"txtCordeEmplanture", "abc", "txtCordeEmplanture"},
        {"txtCordeEmplanture", "0", "txtCordeEmplanture"},
        {"txtCordeSaumon", "-20", "txtCordeSaumon"},
        {"txtEnvergure", "0", "txtEnvergure"},
        {"txtEcartTour", "900", "txtEcartTour"},
        {"txtPointsParFace", "12.5", "txtPointsParFace"},
        {"cboSectionEmplanture", "12", "cboSectionEmplanture"},
        {"cboSectionSaumon", "/nowhere/none.dat", "cboSectionSaumon"},
        {"txtLongeronProfondeur_0", "500", "frmLongerons"},
    };
    PanelGui gui;
    for (const BadValue& c : cases) {
        SCOPED_TRACE(std::string(c.Field) + " = " + c.Text);
        ui::PanelDialog dialog(*gui.window, ExamplePanel());
        auto* ok = dialog.findChild<QAbstractButton*>("cmdOKPanneau");
        QWidget* marked = dialog.findChild<QWidget*>(c.Marked);
        ASSERT_NE(marked, nullptr);
        ASSERT_TRUE(ok->isEnabled());
        ASSERT_FALSE(Refused(marked));
        if (std::string(c.Field).starts_with("txtLongeron")) dialog.findChild<QAbstractButton*>("chkLongeron_0")->click();
        QWidget* typed = dialog.findChild<QWidget*>(c.Field);
        QString before;
        if (auto* edit = qobject_cast<QLineEdit*>(typed)) {
            before = edit->text();
            edit->setText(c.Text);
        } else {
            auto* box = qobject_cast<QComboBox*>(typed);
            before = box->currentText();
            box->setEditText(c.Text);
        }
        dialog.Check();
        EXPECT_TRUE(Refused(marked));
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_FALSE(marked->toolTip().isEmpty());
        const QString explained = dialog.findChild<QLabel*>("lblProblemePanneau")->text();
        EXPECT_FALSE(explained.isEmpty());
        // OK does nothing while a value is bad.
        ok->click();
        EXPECT_EQ(dialog.result(), 0);
        // The value put right: the mark and the explanation go, OK comes back.
        if (auto* edit = qobject_cast<QLineEdit*>(typed)) edit->setText(before);
        else qobject_cast<QComboBox*>(typed)->setEditText(before);
        dialog.Check();
        EXPECT_FALSE(Refused(marked));
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_TRUE(dialog.findChild<QLabel*>("lblProblemePanneau")->text().isEmpty());
    }
}

TEST(PanelDialogGui, GathersTheFieldsIntoThePanelWithItsPlacementKept) {
    PanelGui gui;
    WingPanel start = ExamplePanel();
    start.Placement.Tx = 12.0;
    ui::PanelDialog dialog(*gui.window, start);
    dialog.findChild<QLineEdit*>("txtFleche")->setText("55");
    dialog.findChild<QLineEdit*>("txtEcartTour")->setText("150");
    dialog.findChild<QLineEdit*>("txtKerfSaumon")->setText("");
    dialog.findChild<QAbstractButton*>("optCoteEmplanture_1")->click();
    dialog.findChild<QAbstractButton*>("chkLongeron_1")->click();
    dialog.findChild<QLineEdit*>("txtLongeronPosition_1")->setText("0,35");
    dialog.findChild<QAbstractButton*>("chkLongeronDessous_1")->click();
    dialog.Check();
    ASSERT_TRUE(dialog.Problems().empty()) << dialog.findChild<QLabel*>("lblProblemePanneau")->text().toStdString();
    const WingPanel& p = dialog.Panel();
    EXPECT_FLOAT_EQ(p.Sweep, 55.0f);
    EXPECT_EQ(p.Gap, 150.0f);
    EXPECT_FALSE(p.TipKerf.has_value());
    EXPECT_EQ(p.RootSide, TowerSide::Right);
    ASSERT_EQ(p.Spars.size(), 1u);
    EXPECT_FLOAT_EQ(p.Spars[0].ChordFraction, 0.35f);
    EXPECT_EQ(p.Spars[0].Surface, PanelSurface::Lower);
    EXPECT_EQ(p.Root.Source, "naca:2412");
    EXPECT_EQ(p.Tip.Source, "naca:0009");
    EXPECT_EQ(p.Placement.Tx, 12.0);
    EXPECT_TRUE(dialog.Faces().Ok());
}

// Clicks into a typed list as a person does, types over its text on the
// keyboard it then has and leaves it with Tab; false when the click gave the
// box no keyboard.
bool TypeInto(QComboBox* box, const QString& text) {
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton, Qt::NoModifier, box->lineEdit()->rect().center());
    QWidget* focused = QApplication::focusWidget();
    if (focused != box && focused != box->lineEdit()) return false;
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused, text);
    QTest::keyClick(focused, Qt::Key_Tab);
    return true;
}

// Either section typed on the keyboard: the box takes the keys, the panel
// and the live view take the section, and Tab goes on to the next field.
TEST(PanelDialogGui, ASectionTypedOnTheKeyboardIsTaken) {
    const struct {
        const char* Box;
        const char* Next;  // where Tab goes
        bool Root;
    } cases[] = {{"cboSectionEmplanture", "cboSectionSaumon", true}, {"cboSectionSaumon", "txtCordeEmplanture", false}};
    PanelGui gui;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Box);
        ui::PanelDialog dialog(*gui.window, ExamplePanel());
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* sections = dialog.findChild<ui::DrawingSurface*>("pctSectionsPanneau");
        const QImage before = sections->PersistentLayer().copy();
        auto* box = dialog.findChild<QComboBox*>(c.Box);
        ASSERT_TRUE(TypeInto(box, "0012"));
        EXPECT_EQ(box->currentText(), "0012");
        EXPECT_EQ(QApplication::focusWidget(), dialog.findChild<QWidget*>(c.Next));
        ASSERT_TRUE(dialog.Problems().empty()) << dialog.findChild<QLabel*>("lblProblemePanneau")->text().toStdString();
        const WingPanel& p = dialog.Panel();
        EXPECT_EQ((c.Root ? p.Root : p.Tip).Source, "naca:0012");
        EXPECT_EQ((c.Root ? p.Tip : p.Root).Source, c.Root ? "naca:0009" : "naca:2412");
        EXPECT_NE(sections->PersistentLayer(), before);
        // Digits no NACA series has are refused in the field, as typed.
        ASSERT_TRUE(TypeInto(box, "77"));
        EXPECT_TRUE(Refused(box));
        EXPECT_FALSE(dialog.findChild<QAbstractButton*>("cmdOKPanneau")->isEnabled());
    }
}

// The G-code machine's typed lists take the keyboard too.
TEST(GcodeMachineGui, TheTypedListsTakeTheKeyboard) {
    PanelGui gui;
    ui::GcodeMachineDialog dialog(*gui.window);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    for (const char* name : {"comboAxes", "comboPort"}) {
        SCOPED_TRACE(name);
        auto* box = dialog.findChild<QComboBox*>(name);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(TypeInto(box, "XYZA"));
        EXPECT_EQ(box->currentText(), "XYZA");
    }
}

TEST(PanelDialogGui, TheLiveViewsDrawBothSectionsAndTheTowers) {
    PanelGui gui;
    ui::PanelDialog dialog(*gui.window, ExamplePanel());
    dialog.resize(1000, 680);
    dialog.show();
    QApplication::processEvents();
    auto* sections = dialog.findChild<ui::DrawingSurface*>("pctSectionsPanneau");
    auto* top = dialog.findChild<ui::DrawingSurface*>("pctDessusPanneau");
    EXPECT_TRUE(HasColour(sections->PersistentLayer(), qRgb(0, 0, 255)));   // the root
    EXPECT_TRUE(HasColour(sections->PersistentLayer(), qRgb(200, 0, 0)));   // the tip
    EXPECT_TRUE(HasColour(top->PersistentLayer(), qRgb(90, 90, 90)));       // the towers
    // Usable on a small screen: the whole dialog fits 1024 × 720.
    EXPECT_LE(dialog.minimumSizeHint().width(), 1024);
    EXPECT_LE(dialog.minimumSizeHint().height(), 720);
}

TEST(PanelWindowGui, TheEditorPlacesThePanelAsItsRootFace) {
    PanelGui gui;
    std::optional<WingPanel> offered;
    gui.Editor()->AskPanel = [&](const std::optional<WingPanel>& start) {
        offered = start;
        return std::optional(ExamplePanel());
    };
    gui.Click("cmdPanneauAile");
    const Project& project = gui.window->App().CurrentProject;
    ASSERT_TRUE(project.Panel.has_value());
    EXPECT_EQ(project.Panel->Tip.Source, "naca:0009");
    ASSERT_FALSE(project.ProjectSequences.empty());
    // Edited again, the dialog gets the project's panel.
    gui.Click("cmdPanneauAile");
    ASSERT_TRUE(offered.has_value());
    EXPECT_EQ(offered->Span, 600.0f);
    // Cancelled: the project stays as it was.
    gui.Editor()->AskPanel = [](const std::optional<WingPanel>&) { return std::optional<WingPanel>(); };
    const size_t count = project.ProjectSequences.size();
    gui.Click("cmdPanneauAile");
    EXPECT_EQ(project.ProjectSequences.size(), count);
}

// The point tools and the copy cannot work on a panel, whose outline is
// built: each button says why instead of doing nothing.
TEST(PanelWindowGui, ThePointToolsAndTheCopySayWhyAPanelRefusesThem) {
    PanelGui gui;
    gui.PlacePanel(ExamplePanel());
    const struct {
        const char* Button;
        int Says;
    } cases[] = {
        {"cmdInsererPoint", Msg::PanelPointsRefused},
        {"cmdInverser", Msg::PanelPointsRefused},
        {"cmdDupliquer", Msg::PanelCutAlone},
    };
    // The panel selected, as a click on it selects it whole.
    Project& project = gui.window->App().CurrentProject;
    for (Sequence& s : project.ProjectSequences) s.Selected = 1;
    project.SelectedCount = project.ProjectCount();
    const std::vector<Sequence> before = project.ProjectSequences;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button);
        gui.person.Shown.clear();
        gui.Click(c.Button);
        ASSERT_FALSE(gui.person.Shown.empty());
        EXPECT_EQ(gui.person.Shown.back().Number, c.Says);
        ASSERT_EQ(project.ProjectSequences.size(), before.size());
        EXPECT_EQ(project.ProjectSequences[0].Points.size(), before[0].Points.size());
    }
}

TEST(PanelWindowGui, TheCutTabDrawsBothFacesBothTowersAndThe3DViewFollowsTheAnimation) {
    PanelGui gui;
    ASSERT_NO_FATAL_FAILURE(gui.OpenOnCutTab(ExamplePanel()));
    const CutPlan* plan = gui.Session().PanelPlan();
    ASSERT_NE(plan, nullptr);
    ASSERT_EQ(plan->Refusal, 0) << plan->RefusalDetail;
    ASSERT_FALSE(plan->Faces.Right.Points.empty());
    const QImage& cut = gui.window->CutSurface()->TemporaryLayer();
    EXPECT_TRUE(HasColour(cut, qRgb(200, 0, 0)));    // the tip, dashed
    EXPECT_TRUE(HasColour(cut, qRgb(150, 110, 60)));  // the right tower's path

    gui.Click("cmdVue3D");
    auto* view = gui.window->findChild<ui::PanelView3D*>("frmVue3D");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(view->Scene().Right.Points.size(), plan->Faces.Right.Points.size());
    EXPECT_FALSE(view->Scene().WireAt.has_value());
    gui.Click("cmdSimulation");
    auto* film = gui.Find<QTimer>("TimerFilm");
    for (int k = 0; k < 5; ++k) QMetaObject::invokeMethod(film, "timeout");
    ASSERT_TRUE(view->Scene().WireAt.has_value());
    // Both tower markers show on the cut view while it plays.
    EXPECT_TRUE(gui.window->CutSurface()->Marker().has_value());
    EXPECT_TRUE(gui.window->CutSurface()->SecondMarker().has_value());
    // The wire in the 3D view goes along the cut as the animation plays.
    const double early = *view->Scene().WireAt;
    double latest = early;
    for (int k = 0; k < 20000 && gui.window->Machine().Panels.Cut.AnimationRunning; ++k) {
        QMetaObject::invokeMethod(film, "timeout");
        if (view->Scene().WireAt) latest = std::max(latest, *view->Scene().WireAt);
    }
    EXPECT_GT(latest, early + static_cast<double>(plan->Faces.Right.Points.size()) / 2.0);
    if (gui.window->Machine().Panels.Cut.AnimationRunning) gui.Click("cmdSimulation");
}

TEST(PanelWindowGui, APanelBeyondTheTravelIsRefusedAndTheListSaysWhere) {
    PanelGui gui;
    WingPanel panel = ExamplePanel();
    panel.Raise = 400.0f;  // the tip far above the root: the tip's tower leaves the travel
    ASSERT_NO_FATAL_FAILURE(gui.OpenOnCutTab(panel));
    const CutPlan* plan = gui.Session().PanelPlan();
    ASSERT_NE(plan, nullptr);
    ASSERT_EQ(plan->Refusal, Msg::PanelTowerLeavesTravel) << plan->RefusalDetail;
    auto* list = gui.Find<QListWidget>("lstMessagesPanneau");
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isHidden());
    ASSERT_GE(list->count(), 1);
    EXPECT_TRUE(HasColour(gui.window->CutSurface()->TemporaryLayer(), qRgb(220, 0, 60)));  // the mark
    // The cut is refused with the plan's message, and nothing runs.
    gui.person.Shown.clear();
    gui.Click("cmdDecouper");
    ASSERT_FALSE(gui.person.Shown.empty());
    EXPECT_EQ(gui.person.Shown.back().Number, plan->Refusal);
    // The box names the tower and the point as the list does, in the
    // person's language, not in the command line's English.
    const std::string said = gui.person.Shown.back().Suffix;
    EXPECT_FALSE(said.empty());
    EXPECT_EQ(said.find(plan->RefusalDetail), std::string::npos) << said;
    EXPECT_NE(list->item(0)->text().toStdString().find(said), std::string::npos) << said;
    EXPECT_TRUE(gui.Hidden("pctValidationDecoupe"));
}

// A root far wider than the tip, far from its tower, cut fast: the root's
// tower would outrun the machine along the whole section, which is slowed.
// The view draws the run along that tower's path, not only a ring where it
// starts, and the list names its first and last points.
TEST(PanelWindowGui, ASlowedRunIsDrawnAlongItsTowerAndListedFromStartToEnd) {
    PanelGui gui;
    gui.window->App().CutSpeed = 6.0f;
    WingPanel panel = ExamplePanel();
    panel.Tip = panel.Root;
    panel.RootChord = 180.0f;
    panel.TipChord = 60.0f;
    panel.Span = 500.0f;
    panel.Sweep = 0.0f;
    panel.WashoutDegrees = 0.0f;
    panel.Gap = 300.0f;
    ASSERT_NO_FATAL_FAILURE(gui.OpenOnCutTab(panel));
    const CutPlan* plan = gui.Session().PanelPlan();
    ASSERT_NE(plan, nullptr);
    ASSERT_EQ(plan->Refusal, 0) << plan->RefusalDetail;
    const auto slowed = std::find_if(plan->Warnings.begin(), plan->Warnings.end(),
                                     [](const PlanWarning& w) { return w.Message == Msg::PanelTowerSpeedLimited; });
    ASSERT_NE(slowed, plan->Warnings.end());
    EXPECT_EQ(slowed->Tower, 1);
    EXPECT_GT(slowed->Last, slowed->Point + plan->Path.Cut.OffsetPath.Points.size() / 2);
    // A ring alone is some ninety pixels; the run along the section is many more.
    EXPECT_GT(CountColour(gui.window->CutSurface()->TemporaryLayer(), qRgb(200, 0, 200)), 400);
    auto* list = gui.Find<QListWidget>("lstMessagesPanneau");
    ASSERT_GE(list->count(), 1);
    const LanguageSet& texts = gui.window->Texts();
    const QString expected = QString::fromStdString(texts.Labels(Lbl::LeftTower)) + ", " +
                             QString::fromStdString(texts.Labels(Lbl::AtPoints)) + " " +
                             QString::number(slowed->Point + 1) + "\u2013" + QString::number(slowed->Last + 1);
    EXPECT_TRUE(list->item(0)->text().contains(expected)) << list->item(0)->text().toStdString();
}

TEST(PanelWindowGui, APanelIsCutOnTheSimulatorWithBothTowersFollowed) {
    PanelGui gui;
    ASSERT_NO_FATAL_FAILURE(gui.OpenOnCutTab(ExamplePanel()));
    ASSERT_NO_FATAL_FAILURE(gui.AskCut());
    EXPECT_TRUE(gui.Session().PlannedJob().Panel());
    bool bothShown = false, progressed = false;
    gui.person.OnPump = [&](int) {
        if (gui.window->CutSurface()->Marker() && gui.window->CutSurface()->SecondMarker()) bothShown = true;
        const CutPanelState& cut = gui.window->Machine().Panels.Cut;
        if (cut.Progress > 0.2 && cut.RemainingSeconds > 0.0) progressed = true;
    };
    gui.person.Shown.clear();
    gui.Click("cmdFaireOrigineAvantDecoupe");
    gui.person.OnPump = nullptr;
    ASSERT_FALSE(gui.person.Shown.empty());
    EXPECT_EQ(gui.person.Shown.back().Number, Msg::EndOfCut);
    EXPECT_EQ(gui.Session().Outcome, CutOutcome::Completed);
    EXPECT_TRUE(bothShown);
    EXPECT_TRUE(progressed);
}

// The simulated GRBL controller the window offers drives both towers apart,
// so a panel is planned and timed on it as on a four-axis machine, and the
// cut is not refused for want of axes.
TEST(PanelWindowGui, TheSimulatedGrblMachineTakesAPanel) {
    PanelGui gui;
    ASSERT_TRUE(StoreChosenGcodeMachine(gui.window->Settings(), SimulatedGrblPortName));
    gui.window->findChild<ui::GcodeCutPart*>("GcodeCutPart")->FillMachines();
    ASSERT_TRUE(gui.window->Machine().ChosenGcodeMachine());
    EXPECT_TRUE(gui.window->Machine().ChosenGcodeMachine()->Axes.FourAxes());
    ASSERT_NO_FATAL_FAILURE(gui.OpenOnCutTab(ExamplePanel()));
    const CutPlan* plan = gui.Session().PanelPlan();
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->Refusal, 0) << plan->RefusalDetail;
    gui.person.Shown.clear();
    ASSERT_NO_FATAL_FAILURE(gui.AskCut());
    for (const auto& shown : gui.person.Shown) EXPECT_NE(shown.Number, Msg::PanelNeedsFourAxes);
    EXPECT_GT(gui.Session().MotionSeconds, 0.0f);
}

// Another entry or exit plans the panel again: both faces and both towers
// take the new moves, point for point.
TEST(PanelWindowGui, AnotherEntryPlansBothFacesAndTowersAgain) {
    PanelGui gui;
    gui.PlacePanel(ExamplePanel());
    gui.window->Tabs()->setCurrentIndex(1);
    const Sequence before = gui.Session().PanelPlan()->Faces.Left;
    const SequencePoint entryBefore = gui.Session().PanelPlan()->Path.Cut.Entry.Points.at(1);
    gui.Click("optEntrerBloc_1");
    const CutPlan* plan = gui.Session().PanelPlan();
    ASSERT_NE(plan, nullptr);
    const SequencePoint entryAfter = plan->Path.Cut.Entry.Points.at(1);
    EXPECT_TRUE(entryAfter.X != entryBefore.X || entryAfter.Y != entryBefore.Y);
    EXPECT_EQ(plan->Faces.Root.Points.size(), plan->Faces.Right.Points.size());
    EXPECT_EQ(gui.Session().Cut.Entry.Points.size(), plan->Path.Cut.Entry.Points.size());
    bool changed = before.Points.size() != plan->Faces.Left.Points.size();
    for (size_t k = 0; !changed && k < before.Points.size(); ++k)
        changed = before.Points[k].X != plan->Faces.Left.Points[k].X || before.Points[k].Y != plan->Faces.Left.Points[k].Y;
    EXPECT_TRUE(changed);
}

// An offset on the validation panel plans the panel again, each face shifted
// before its towers are found; back to none, the wire is the sections' again.
TEST(PanelWindowGui, AnOffsetPlansThePanelAgainWithBothFacesShifted) {
    PanelGui gui;
    gui.PlacePanel(ExamplePanel());
    gui.window->Tabs()->setCurrentIndex(1);
    ASSERT_NO_FATAL_FAILURE(gui.AskCut());
    const Sequence unshifted = gui.Session().PanelPlan()->Faces.Root;
    gui.Click("optDecalage_3");
    const CutPlan* plan = gui.Session().PanelPlan();
    ASSERT_NE(plan, nullptr);
    ASSERT_FALSE(plan->Offset.FellBack());
    EXPECT_TRUE(gui.Checked("optDecalage_3"));
    ASSERT_EQ(plan->Faces.Root.Points.size(), plan->Faces.Left.Points.size());
    bool moved = false;
    for (size_t k = 0; k < std::min(unshifted.Points.size(), plan->Faces.Root.Points.size()); ++k)
        moved = moved || unshifted.Points[k].X != plan->Faces.Root.Points[k].X;
    EXPECT_TRUE(moved);
    const CutJob job = gui.Session().PlannedJob();
    EXPECT_TRUE(job.Panel());
    EXPECT_EQ(job.Wire.Points.size(), plan->Faces.Left.Points.size());
    EXPECT_FALSE(gui.Find<QLabel>("lblDureeDecoupe")->text().isEmpty());
    gui.Click("optDecalage_2");
    EXPECT_EQ(gui.Session().PanelPlan()->Faces.Root.Points.size(), unshifted.Points.size());
}

// A panel stopped in its run shows where both towers stopped; each way on
// from there (resume, a return by each route, abandon) ends as for any cut.
TEST(PanelWindowGui, AStoppedPanelShowsBothTowersAndEachWayOnEnds) {
    const struct {
        const char* Name;
        const char* Button;
        int Route;
        int Ends;
    } ways[] = {{"resume", "cmdRepriseDecoupe", 0, Msg::EndOfCut},
                {"diagonal return", "cmdLancerRetourApresStop", 0, Msg::ReturnedAfterCut},
                {"return by the left", "cmdLancerRetourApresStop", 1, Msg::ReturnedAfterCut},
                {"return by the top", "cmdLancerRetourApresStop", 2, Msg::ReturnedAfterCut},
                {"abandon", "cmdAnnulerReprise", 0, Msg::Abandoned}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        PanelGui gui;
        ASSERT_NO_FATAL_FAILURE(gui.OpenOnCutTab(ExamplePanel()));
        ASSERT_NO_FATAL_FAILURE(gui.AskCut());
        QAbstractButton* stop = gui.Find<QAbstractButton>("cmdSTOP");
        gui.person.OnPump = [&](int) {
            const CutPanelState& cut = gui.window->Machine().Panels.Cut;
            if (stop->isHidden() || cut.Phase != CutPhase::Cutting || cut.Segment < 60) return;
            gui.person.OnPump = nullptr;
            stop->click();
        };
        gui.Click("cmdFaireOrigineAvantDecoupe");
        gui.person.OnPump = nullptr;
        ASSERT_FALSE(gui.Hidden("pctRepriseDecoupe"));
        // In the foam the towers stand apart: two markers, two positions.
        const WireState& wire = gui.window->Machine().Panels.Wire;
        ASSERT_TRUE(wire.Known);
        EXPECT_TRUE(wire.RightX != wire.X || wire.RightY != wire.Y);
        ui::DrawingSurface* view = gui.window->CutSurface();
        ASSERT_TRUE(view->Marker() && view->SecondMarker());
        EXPECT_NE(*view->Marker(), *view->SecondMarker());
        EXPECT_EQ(gui.Find<QLabel>("lblPositionFil")->text().count('\n'), 1);  // a line a tower

        gui.Click(ui::ArrayName("optTrajetRetour", way.Route));
        gui.person.Shown.clear();
        gui.Click(way.Button);
        ASSERT_FALSE(gui.person.Shown.empty());
        EXPECT_EQ(gui.person.Shown.back().Number, way.Ends);
        EXPECT_FALSE(gui.Sim().HeatOn());
        EXPECT_TRUE(gui.Hidden("pctRepriseDecoupe"));
        if (way.Ends == Msg::ReturnedAfterCut) {
            // Both towers at rest together.
            const auto at = gui.Sim().Position();
            EXPECT_EQ(at[0], at[2]);
            EXPECT_EQ(at[1], at[3]);
        }
    }
}

TEST(LibraryNacaGui, TheNacaButtonAddsTheSectionShowsItAndDrawsItsIcon) {
    PanelGui gui;
    auto* library = gui.window->findChild<ui::LibraryPart*>();
    library->AskNacaDigits = [](QWidget*) { return QString("4415"); };
    gui.Click("cmdNaca");
    const std::string& root = gui.window->App().LibraryRoot;
    const std::string written = gui.window->App().PreviewFilePath;
    EXPECT_TRUE(written.ends_with("NACA 4415.dat")) << written;
    EXPECT_TRUE(written.starts_with(root)) << written;
    ASSERT_TRUE(std::filesystem::exists(written));
    QTreeWidgetItem* item = library->ItemOf(written);
    ASSERT_NE(item, nullptr);
    // Its icon is a drawing of the airfoil in blue ink, across the picture's width.
    const QImage icon = item->icon(0).pixmap(QSize(40, 16)).toImage();
    int left = icon.width(), right = -1;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QColor c = icon.pixelColor(x, y);
            if (c.alpha() > 100 && c.blue() > c.red() + 60) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    EXPECT_GE(right - left, icon.width() * 3 / 4);

    gui.person.Shown.clear();
    library->AskNacaDigits = [](QWidget*) { return QString("77"); };
    gui.Click("cmdNaca");
    ASSERT_FALSE(gui.person.Shown.empty());
    EXPECT_EQ(gui.person.Shown.back().Number, Msg::NacaUnknownDigits);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        EXPECT_NE(entry.path().filename(), "NACA 77.dat");
}

TEST(TowerDistanceGui, TheInterpolatorsDistanceIsStoredOrRefusedWithWhy) {
    const struct {
        const char* Typed;
        bool Taken;
    } cases[] = {{"1250", true}, {"1 250", false}, {"abc", false}, {"5", false}, {"20000", false}, {"640,5", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        PanelGui gui;
        const float before = gui.M().TowerDistance;
        ui::MachineTypeDialog dialog(*gui.window, nullptr);
        EXPECT_EQ(dialog.findChild<QLineEdit*>("txtDistanceToursType")->text(), QString::number(before));
        ASSERT_NE(dialog.findChild<QLabel*>("imgDistanceToursType"), nullptr);  // what is measured
        dialog.findChild<QLineEdit*>("txtDistanceToursType")->setText(c.Typed);
        dialog.findChild<QAbstractButton*>("cmdOK")->click();
        const float stored = ReadTowerDistance(gui.window->Settings(), gui.window->App().MachineTypeName);
        const QString why = dialog.findChild<QLabel*>("lblDistanceToursRefusee")->text();
        if (c.Taken) {
            std::string typed = c.Typed;
            const float mm = static_cast<float>(ParseNumber(PointDecimal(typed)));
            EXPECT_FLOAT_EQ(gui.M().TowerDistance, mm);
            EXPECT_FLOAT_EQ(stored, mm);
            EXPECT_TRUE(why.isEmpty());
            // The dialog of a new panel checks it against the new distance.
            ui::PanelDialog panel(*gui.window, ExamplePanel());
            panel.findChild<QLineEdit*>("txtEcartTour")->setText(QString::number(mm - 600.0f + 1.0f));
            panel.Check();
            EXPECT_FALSE(panel.findChild<QAbstractButton*>("cmdOKPanneau")->isEnabled());
        } else {
            EXPECT_FLOAT_EQ(gui.M().TowerDistance, before);
            EXPECT_FLOAT_EQ(stored, before);
            EXPECT_FALSE(why.isEmpty());
            EXPECT_EQ(dialog.result(), 0);  // left open to put it right
        }
    }
}

TEST(TowerDistanceGui, AGcodeMachineKeepsItsDistanceAndRefusesABadOne) {
    PanelGui gui;
    auto define = [&](const QString& distance) {
        ui::GcodeMachineDialog dialog(*gui.window);
        ASSERT_NE(dialog.findChild<QLabel*>("imgDistanceTours"), nullptr);
        dialog.findChild<QAbstractButton*>("cmdNouvelleMachine")->click();
        dialog.findChild<QLineEdit*>("txtNomMachine")->setText("Atelier");
        dialog.findChild<QLineEdit*>("txtDistanceTours")->setText(distance);
        dialog.findChild<QAbstractButton*>("cmdEnregistrerMachine")->click();
    };
    define("850");
    std::vector<GcodeMachine> machines = ReadGcodeMachines(gui.window->Settings()).Machines;
    ASSERT_EQ(machines.size(), 1u);
    EXPECT_FLOAT_EQ(machines[0].TowerDistance, 850.0f);
    {
        ui::GcodeMachineDialog dialog(*gui.window);  // shows the stored value
        EXPECT_EQ(dialog.findChild<QLineEdit*>("txtDistanceTours")->text(), "850");
    }
    for (const char* bad : {"0", "loin"}) {
        SCOPED_TRACE(bad);
        gui.person.Shown.clear();
        define(bad);
        ASSERT_FALSE(gui.person.Shown.empty());
        EXPECT_EQ(gui.person.Shown.back().Number, 0);  // the refusal names the field
        EXPECT_NE(gui.person.Shown.back().Text.find(gui.window->Texts().Controls.Find("lblDistanceTours.text")
                                                        ? *gui.window->Texts().Controls.Find("lblDistanceTours.text")
                                                        : std::string("?")),
                  std::string::npos);
        EXPECT_FLOAT_EQ(ReadGcodeMachines(gui.window->Settings()).Machines.at(0).TowerDistance, 850.0f);
    }
}

TEST(ManualTowersGui, AJogMovesBothTowersOrTheOnePicked) {
    const struct {
        const char* Option;
        bool Left, Right;  // which towers move
    } cases[] = {{"optToursManuel_0", true, true}, {"optToursManuel_1", true, false}, {"optToursManuel_2", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Option);
        PanelGui gui;
        gui.Sim().SetWirePosition(gui.M().Type.MmToSteps(1, 100), gui.M().Type.MmToSteps(2, 100));
        gui.Click("cmdDeplacementsManuels");
        ASSERT_TRUE(gui.Find(c.Option)->isEnabled());  // the interpolator drives its towers apart
        gui.Click(c.Option);
        EXPECT_TRUE(gui.Checked(c.Option));
        const std::array<int64_t, 4> before = gui.Sim().Position();
        gui.Click("optManuel_4");  // to the right
        gui.person.OnPump = [&](int pump) {
            if (pump == 60) gui.Click("optGoManuel_1");
        };
        gui.Click("optGoManuel_0");
        gui.person.OnPump = nullptr;
        const std::array<int64_t, 4> after = gui.Sim().Position();
        EXPECT_EQ(after[0] != before[0], c.Left);
        EXPECT_EQ(after[2] != before[2], c.Right);
    }
}

// An airfoil root and a drawn tip cannot be matched point for point. Where
// the person reads it (the dialog, the cut tab's list, the cut's refusal)
// the message is the language's and the detail only names the two sections,
// never the core's English account.
TEST(PanelWindowGui, UnmatchedSectionsAreExplainedInEveryLanguageByTheirNames) {
    WingPanel panel = ExamplePanel();
    panel.Tip.Source = "/library/Formes/cercle.dxf";
    panel.Tip.Airfoil = false;
    panel.Tip.Outlines = {test::Circle(0.0f, 0.0f, 10.0f)};
    const std::string english = BuildPanelFaces(panel).Detail;
    ASSERT_FALSE(CheckPanel(panel, 1000.0f).empty());
    PanelGui gui;
    gui.window->resize(1100, 760);
    gui.window->show();
    gui.PlacePanel(ExamplePanel());
    for (const char* language : {"francais", "english", "deutsch", "espanol", "USA"}) {
        SCOPED_TRACE(language);
        gui.window->ChooseLanguage(language);
        const LanguageSet& texts = gui.window->Texts();
        const QString why = ui::MessageText(texts, Msg::PanelSectionsUnmatched).simplified();
        ui::PanelDialog dialog(*gui.window, panel);
        const QString explained = dialog.findChild<QLabel*>("lblProblemePanneau")->text();
        EXPECT_TRUE(explained.contains(why + " (NACA 2412, cercle.dxf)")) << explained.toStdString();
        EXPECT_FALSE(explained.contains("drawing")) << explained.toStdString();
        EXPECT_FALSE(dialog.findChild<QAbstractButton*>("cmdOKPanneau")->isEnabled());

        // A project that brings such a panel (its faces stay the last good
        // ones): the plan refuses it.
        gui.window->Tabs()->setCurrentIndex(0);
        gui.window->App().CurrentProject.Panel = panel;
        gui.window->Tabs()->setCurrentIndex(1);
        QApplication::processEvents();
        const CutPlan* plan = gui.Session().PanelPlan();
        ASSERT_NE(plan, nullptr);
        ASSERT_EQ(plan->Refusal, Msg::PanelSectionsUnmatched);
        auto* list = gui.Find<QListWidget>("lstMessagesPanneau");
        ASSERT_EQ(list->count(), 1);
        const QString line = list->item(0)->text();
        EXPECT_TRUE(line.startsWith(why)) << line.toStdString();
        EXPECT_TRUE(line.endsWith(ui::SectionsNamed(texts, panel))) << line.toStdString();
        EXPECT_TRUE(line.contains(QString::fromStdString(*texts.Controls.Find("lblSectionSaumon.text")) + " : cercle.dxf"))
            << line.toStdString();
        EXPECT_FALSE(line.contains(QString::fromStdString(plan->RefusalDetail))) << line.toStdString();
        gui.person.Shown.clear();
        gui.Click("cmdDecouper");
        ASSERT_FALSE(gui.person.Shown.empty());
        EXPECT_EQ(gui.person.Shown.back().Number, Msg::PanelSectionsUnmatched);
        EXPECT_EQ(gui.person.Shown.back().Suffix, "NACA 2412, cercle.dxf");
        EXPECT_EQ(gui.person.Shown.back().Suffix.find(english), std::string::npos);
    }
}

// A drawn tip without any width passes the fields' checks; only building the
// faces finds it. The dialog says so under the fields rather than leaving OK
// greyed without a word.
TEST(PanelDialogGui, ATipWithoutWidthIsExplainedByItsName) {
    WingPanel panel = test::SquareCirclePanel();
    panel.Tip.Source = "/library/Formes/trait.dxf";
    panel.Tip.Outlines = {test::Profile({{0.0f, 0.0f}, {0.0f, 10.0f}, {0.0f, 0.0f}})};
    ASSERT_TRUE(CheckPanel(panel, 1000.0f).empty());
    ASSERT_EQ(BuildPanelFaces(panel).Message, Msg::PanelSectionsUnmatched);
    PanelGui gui;
    ui::PanelDialog dialog(*gui.window, panel);
    EXPECT_FALSE(dialog.findChild<QAbstractButton*>("cmdOKPanneau")->isEnabled());
    EXPECT_TRUE(Refused(dialog.findChild<QWidget*>("cboSectionSaumon")));
    const QString explained = dialog.findChild<QLabel*>("lblProblemePanneau")->text();
    EXPECT_TRUE(explained.contains(ui::MessageText(gui.window->Texts(), Msg::PanelSectionsUnmatched).simplified() +
                                   " (square.dxf, trait.dxf)"))
        << explained.toStdString();
}

TEST(PanelDialogGui, FitsASmallScreenInEveryLanguage) {
    for (const char* language : {"francais", "english", "deutsch", "espanol", "USA"}) {
        SCOPED_TRACE(language);
        test::GuiFixture gui;
        std::filesystem::create_directories(gui.folder.Path() + "/Bibliotheque/Mes Decoupes");
        gui.folder.WriteSettings(std::string("[Parametres]\r\nLangue=") + language + "\r\n");
        ui::MainWindow& window = gui.Open();
        ASSERT_EQ(window.App().LanguageName, language);
        ui::PanelDialog dialog(window, ExamplePanel());
        dialog.resize(1024, 720);
        dialog.show();
        QApplication::processEvents();
        EXPECT_LE(dialog.minimumSizeHint().width(), 1024);
        EXPECT_LE(dialog.minimumSizeHint().height(), 720);
        // Every caption and button shows its whole text.
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->isVisible() && !label->wordWrap() && !label->text().isEmpty()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
            }
        }
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            if (button->isVisible()) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
            }
        }
    }
}

} // namespace
} // namespace plz
