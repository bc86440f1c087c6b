#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

#include "GuiTestSupport.h"
#include "core/Messages.h"
#include "library/ProfileFiles.h"
#include "settings/SettingsKeys.h"
#include "machine/interpolator/Packets.h"
#include "machine/sim/SimulatedInterpolator.h"
#include "panels/ManualControl.h"
#include "ui/CutPart.h"
#include "ui/GcodeCutPart.h"
#include "ui/DrawingSurface.h"
#include "ui/Widgets.h"

namespace plz {
namespace {

// The helpers return early or record failures through the test macros, so a test has to call them
// in order: airfoil, validation panel, cut.
struct CutGui : test::SimulatedMachineGui {
    // The key goes straight to the window and is handled before sendEvent returns, so the result
    // does not depend on which widget has the focus.
    void PressEsc() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &press);
    }
    // Gives -1 while nothing has been shown, because back() on an empty list is undefined.
    int LastMessage() const { return person.Shown.empty() ? -1 : person.Shown.back().Number; }

    // An E387 airfoil of 250 mm chord placed in the block (its nose left mm
    // from the origin), then the cut tab.
    void PlaceAirfoilAndOpenCutTab(float left = 15.0f) {
        std::vector<ExchangePoint> points;
        // An ASSERT inside a helper leaves only the helper; the test that called it goes on. It
        // also requires the helper to return void.
        ASSERT_EQ(ReadDat(test::ReadBytes(test::DataFile("cutting/e387.dat")), points), ReadSucceeded);
        Sequence s;
        for (const ExchangePoint& p : points) {
            SequencePoint q;
            // The file's coordinates are scaled by the chord: with left at 15, a point at X 1
            // lands at 15 + 250 = 265 mm.
            q.X = left + p.X * 250.0f;
            q.Y = 80.0f + p.Y * 250.0f;
            s.Points.push_back(q);
        }
        // The points were added directly, so the sequence's bounds have to be worked out before
        // anything uses them.
        RecomputeBounds(s);
        // The project must be filled before the tab changes, because opening the cut tab is what
        // builds the path from it.
        window->App().CurrentProject.ProjectSequences = {s};
        window->Tabs()->setCurrentIndex(1);
    }
    void OpenValidationPanel() {
        PlaceAirfoilAndOpenCutTab();
        Click("cmdDecouper");
        ASSERT_FALSE(Hidden("pctValidationDecoupe"));
    }
    // The validation panel, then the cut with cmdSTOP pressed once the
    // machine runs record k: the stop/resume panel is shown. Returns the
    // clock's time of the press.
    // With byKey, Esc is pressed instead of the button.
    double CutStoppedAtRecord(int32_t k, bool byKey = false) {
        OpenValidationPanel();
        double pressedAt = -1.0;
        QAbstractButton* stop = Find<QAbstractButton>("cmdSTOP");
        person.OnPump = [this, k, &pressedAt, stop, byKey](int) {
            const MachineContext& m = M();
            // The record number is read from the reply in the buffer, so it is looked at only
            // after an information or data exchange.
            if (m.Buffer[1] != CmdInformation && m.Buffer[1] != CmdData) return;
            if (stop->isHidden() || m.ReplyRecord() < k) return;
            // The time is taken before the press, so a delay measured from it includes the
            // handling of the press itself.
            pressedAt = clock.Now();
            person.OnPump = nullptr;
            if (byKey) PressEsc();
            else stop->click();
        };
        Click("cmdFaireOrigineAvantDecoupe");
        // The hook refers to the local pressedAt and must not outlive this call, even if record k
        // was never reached.
        person.OnPump = nullptr;
        // Still -1 if the cut ended without a press.
        EXPECT_GE(pressedAt, 0.0);
        EXPECT_FALSE(Hidden("pctRepriseDecoupe"));
        return pressedAt;
    }
};

TEST(CutPartGui, CutTabBuildsThePathAndTheOptionsFollowTheSession) {
    CutGui gui;
    gui.PlaceAirfoilAndOpenCutTab();
    EXPECT_FALSE(gui.Hidden("pctDecoupe"));
    EXPECT_TRUE(gui.Hidden("pctValidationDecoupe"));
    gui.Click("optEntrerBloc_1");
    // The number at the end of the widget's name is the value stored in the project.
    EXPECT_EQ(gui.window->App().CurrentProject.EntryType, 1);
    gui.Click("optSortirBloc_2");
    EXPECT_EQ(gui.window->App().CurrentProject.ExitType, 2);

    gui.Click("cmdDecouper");
    ASSERT_FALSE(gui.Hidden("pctValidationDecoupe"));
    EXPECT_FALSE(gui.Find<QLabel>("lblDureeDecoupe")->text().isEmpty());
    // The cut starts with the zero offset and the heat locked.
    EXPECT_TRUE(gui.Checked("optDecalage_2"));
    EXPECT_TRUE(gui.Checked("optChauffePendantDecoupe_1"));
    // Locked heat shows in the slider being greyed.
    EXPECT_FALSE(gui.Find("hscChauffePendantDecoupe")->isEnabled());
    gui.Click("optDecalage_3");
    EXPECT_TRUE(gui.Checked("optDecalage_3"));
    EXPECT_NE(gui.Find<QLabel>("lblDureeDecoupe")->text(), QString());
    // Another offset may push the path over an edge, so the truncation message is accepted here,
    // but no other.
    EXPECT_TRUE(gui.person.Shown.empty() || gui.LastMessage() == Msg::OffsetTruncated);

    gui.Click("cmdAnnulerDecoupe");
    EXPECT_TRUE(gui.Hidden("pctValidationDecoupe"));
    // Cancelling also puts the offset back to zero; the choice of optDecalage_3 does not survive
    // to the next cut.
    EXPECT_TRUE(gui.Checked("optDecalage_2"));
    gui.window->Tabs()->setCurrentIndex(0);
    EXPECT_TRUE(gui.Hidden("pctDecoupe"));
}

// The offset choices say their value; the material's kerf is typed, stored
// with the material and starts the next cut; the links are the project's.
TEST(CutPartGui, OffsetsShowTheirValuesAndTheKerfStartsTheCut) {
    CutGui gui;
    EXPECT_EQ(gui.window->App().CurrentProject.Links, PieceLinks::Around);  // a project begun in the window
    gui.PlaceAirfoilAndOpenCutTab();
    EXPECT_TRUE(gui.Checked("chkLiensAutour"));
    EXPECT_EQ(gui.Find<QAbstractButton>("optDecalage_1")->text(), QString::fromUtf8("\u22120.5 mm"));
    EXPECT_EQ(gui.Find<QAbstractButton>("optDecalage_2")->text(), "0 mm");

    auto* kerf = gui.Find<QLineEdit>("txtSaignee");
    kerf->setText("0.8");
    kerf->setModified(true);
    emit kerf->editingFinished();
    EXPECT_FLOAT_EQ(gui.window->App().CutKerf, 0.8f);
    gui.Click("cmdGestionMatiere_1");
    EXPECT_EQ(gui.folder.Settings().ReadSetting(Ini::MaterialSection(gui.window->App().CurrentMaterialName),
                                                Ini::KerfKey, ""),
              "0.8");
    gui.person.Shown.clear();
    gui.Click("cmdDecouper");
    ASSERT_FALSE(gui.Hidden("pctValidationDecoupe"));
    EXPECT_TRUE(gui.Checked("optDecalage_3"));
    EXPECT_EQ(gui.Find<QAbstractButton>("optDecalage_3")->text(), "+0.8 mm");
    EXPECT_EQ(gui.window->App().CurrentProject.WireOffset, 0.8f);

    // A kerf that is none is refused, the one in use kept.
    kerf->setText("7");
    kerf->setModified(true);
    emit kerf->editingFinished();
    EXPECT_EQ(gui.LastMessage(), Msg::KerfOutOfRange);
    EXPECT_EQ(kerf->text(), "0.8");

    gui.Click("chkLiensAutour");
    EXPECT_EQ(gui.window->App().CurrentProject.Links, PieceLinks::AsDrawn);
}

// The share of a layer's pixels that are not its empty colour.
double Inked(const QImage& layer, QRgb empty) {
    // Each comparison adds 0 or 1. A layer without pixels would give 0 / 0, which is not a number
    // and fails the greater-than checks below.
    int64_t inked = 0;
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x) inked += layer.pixel(x, y) != empty;
    return static_cast<double>(inked) / (static_cast<double>(layer.width()) * layer.height());
}

TEST(CutPartGui, TheCutViewIsWholeWhenTheTabOpensWithAMessage) {
    // A profile across the travel's end: the tab says it is cut short while it
    // opens, and the box's event loop lays the view out to its size, which
    // empties its layers. The machine and the block must be drawn again, not
    // only the path.
    CutGui gui;
    gui.window->resize(1100, 760);
    gui.window->show();
    ui::DrawingSurface* view = gui.window->CutSurface();
    // Kept to prove later that the view was really laid out anew; with an unchanged size the test
    // would show nothing.
    const QSize hiddenSize = view->size();
    // Stands in for the event loop of a real message box, so the pending layout happens in the
    // middle of opening the tab.
    gui.person.OnShow = [](const MessageRequest&) { QApplication::processEvents(); };
    // With the nose at 200 mm the chord reaches to 450 mm.
    gui.PlaceAirfoilAndOpenCutTab(200.0f);
    gui.person.OnShow = nullptr;
    ASSERT_EQ(gui.LastMessage(), Msg::Truncated);
    ASSERT_NE(view->size(), hiddenSize);
    QApplication::processEvents();
    // The persistent layer is white when empty and the temporary one transparent, hence the two
    // colours. Thin path lines alone would hardly cover a fifth of the view.
    EXPECT_GT(Inked(view->PersistentLayer(), qRgb(255, 255, 255)), 0.2);
    EXPECT_GT(Inked(view->TemporaryLayer(), qRgba(0, 0, 0, 0)), 0.0);
}

TEST(CutPartGui, EmptyProjectCannotBeCut) {
    CutGui gui;
    gui.window->Tabs()->setCurrentIndex(1);
    gui.Click("cmdDecouper");
    // The refusal comes from the cut button itself, and the validation panel stays closed.
    EXPECT_EQ(gui.LastMessage(), Msg::NothingToCut);
    EXPECT_TRUE(gui.Hidden("pctValidationDecoupe"));
}

TEST(CutPartGui, PlacedAirfoilIsCutToTheEndFromTheWindow) {
    CutGui gui;
    gui.OpenValidationPanel();
    bool eventsRan = false;
    // A timer of zero fires as soon as events are processed. The click below does not return
    // before the cut is over, so the flag shows whether the window stayed alive meanwhile.
    QTimer::singleShot(0, gui.window.get(), [&] { eventsRan = true; });
    bool stopShownWhileRunning = false;
    QWidget* stop = gui.Find("cmdSTOP");
    QWidget* cancel = gui.Find("cmdAnnulerDecoupe");
    gui.person.OnPump = [&](int) {
        // STOP and Cancel must have changed places at the same moment, not merely each at some
        // time.
        if (!stop->isHidden() && cancel->isHidden()) stopShownWhileRunning = true;
    };
    // Emptied so that the last message can only come from the cut.
    gui.person.Shown.clear();
    gui.Click("cmdFaireOrigineAvantDecoupe");
    EXPECT_EQ(gui.LastMessage(), Msg::EndOfCut);
    EXPECT_TRUE(eventsRan);  // the window's events ran while the cut streamed
    EXPECT_TRUE(stopShownWhileRunning);
    EXPECT_FALSE(gui.Sim().HeatOn());
    EXPECT_TRUE(gui.window->App().WireAtRest);
    EXPECT_TRUE(gui.Hidden("cmdSTOP"));
    EXPECT_FALSE(gui.Hidden("cmdAnnulerDecoupe"));
    EXPECT_FALSE(gui.Hidden("frameAction"));
    const auto& trace = gui.Sim().Trace();
    ASSERT_FALSE(trace.empty());
    // A cut that runs through ends with a finished record; a stopped one would have a Stop as its
    // last entry.
    EXPECT_EQ(trace.back().What, TracePoint::RecordEnd);
}

TEST(CutPartGui, StopPressedDuringTheRunEndsItAtTheNextPoll) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Esc" : "STOP");
        CutGui gui;
        // A new window and machine are made for each way of stopping, so the second round starts
        // from the same state as the first.
        const double pressedAt = gui.CutStoppedAtRecord(20, byKey);
        // The machine stops well within 100 ms of the press on the clock.
        ASSERT_FALSE(gui.Sim().Trace().empty());
        EXPECT_EQ(gui.Sim().Trace().back().What, TracePoint::Stop);
        // Both times are in seconds on the same clock, so 0.1 is the 100 ms allowed.
        EXPECT_LT(gui.Sim().Trace().back().Time - pressedAt, 0.1);
        EXPECT_FALSE(gui.Sim().Running());
        EXPECT_FALSE(gui.Sim().HeatOn());
        EXPECT_FALSE(gui.Hidden("pctRepriseDecoupe"));
        EXPECT_FALSE(gui.Find<QLabel>("lblNumSegmentStop")->text().isEmpty());
    }
}

TEST(CutPartGui, StopIsLargeRedAndSaysWhatItDoesInTheLanguage) {
    CutGui gui;
    // One button stops the cut and the other the return after a stop; both have to look alike.
    for (const char* name : {"cmdSTOP", "cmdStopRetourApresReprise"}) {
        auto* stop = gui.Find<QAbstractButton>(name);
        EXPECT_EQ(stop->text(), QString::fromUtf8("Arrêt d'urgence !")) << name;
        EXPECT_GE(stop->minimumWidth(), 140) << name;
        EXPECT_GE(stop->minimumHeight(), 40) << name;
        EXPECT_TRUE(stop->styleSheet().contains("#d01010")) << name;
    }
}

TEST(CutPartGui, StopHoldsStillFromHomingToTheEndOfTheCut) {
    // Homing, the warm-up's bar, the run's bar and times come and go above
    // STOP: a button that moves under the pointer is pressed late or missed.
    CutGui gui;
    // The size is fixed and the window shown so that the layouts give the widgets real positions
    // to compare.
    gui.window->resize(1100, 760);
    gui.window->show();
    gui.OpenValidationPanel();
    QWidget* stop = gui.Find("cmdSTOP");
    QWidget* heat = gui.Find("frameChauffeEnCoursDecoupe");
    std::optional<std::pair<QPoint, QPoint>> first;
    std::set<CutPhase> phases;
    int moved = 0;
    gui.person.OnPump = [&](int) {
        if (stop->isHidden()) return;
        phases.insert(gui.M().Panels.Cut.Phase);
        // Positions are taken relative to the window, so a shift of any parent in between is
        // noticed too.
        const std::pair<QPoint, QPoint> now{stop->mapTo(gui.window.get(), QPoint(0, 0)),
                                            heat->mapTo(gui.window.get(), QPoint(0, 0))};
        if (!first) first = now;
        // Adds one for every pump in which either widget is away from where it was first seen.
        moved += now != *first;
    };
    gui.Click("cmdFaireOrigineAvantDecoupe");
    EXPECT_EQ(gui.LastMessage(), Msg::EndOfCut);
    // Without this, a STOP that was never shown would pass with zero moves.
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(moved, 0);
    // The run went through the phases whose lines come and go.
    EXPECT_TRUE(phases.count(CutPhase::Homing));
    EXPECT_TRUE(phases.count(CutPhase::WarmingUp));
    EXPECT_TRUE(phases.count(CutPhase::Cutting));
}

TEST(CutPartGui, ProgressShowsTimeGoneTimeLeftTheHeatAndTheWire) {
    CutGui gui;
    gui.OpenValidationPanel();
    auto* bar = gui.Find<QProgressBar>("progrbarDecoupe");
    auto* times = gui.Find<QLabel>("lblTempsDecoupe");
    auto* heat = gui.Find<QLabel>("lblEtatChauffeDecoupe");
    auto* position = gui.Find<QLabel>("lblPositionFil");
    EXPECT_TRUE(bar->isHidden());
    // The blank before the zero matters: without it 50 % or 60 % would match as well.
    EXPECT_TRUE(heat->text().endsWith(" 0 %)")) << heat->text().toStdString();
    // Time gone, some text, then the time left with a minus sign, for example 0:35 at the start
    // and -2:10 at the end.
    const QRegularExpression clock("^\\d+:\\d\\d .* -\\d+:\\d\\d$");
    struct Sample {
        int bar;
        double elapsed, remaining;
    };
    std::vector<Sample> samples;
    bool heatShown = false, wireShown = false;
    gui.person.OnPump = [&](int) {
        const MachineContext& m = gui.M();
        const CutPanelState& panel = m.Panels.Cut;
        if (panel.Phase != CutPhase::Cutting) return;
        // Takes a sample at the start and then whenever more than five seconds of the cut have
        // passed, which keeps the samples far enough apart for the time left to differ.
        if (samples.empty() || panel.ElapsedSeconds > samples.back().elapsed + 5.0) {
            EXPECT_FALSE(bar->isHidden());
            EXPECT_TRUE(clock.match(times->text()).hasMatch()) << times->text().toStdString();
            samples.push_back({bar->value(), panel.ElapsedSeconds, panel.RemainingSeconds});
        }
        // Once true, the flag stays true: the label has to show 65 % at least once while cutting.
        heatShown = heatShown || heat->text().endsWith(" 65 %)");
        // Without a marker the point is (-1, -1), which fails the test for x at or above 0 below.
        const QPointF marker = gui.window->CutSurface()->Marker().value_or(QPointF(-1, -1));
        wireShown = wireShown || (m.Panels.Wire.Known && !position->isHidden() && marker.x() >= 0.0 &&
                                  position->text().startsWith(QString("X %1 mm").arg(m.Panels.Wire.X, 0, 'f', 1)));
    };
    gui.Click("cmdFaireOrigineAvantDecoupe");
    EXPECT_EQ(gui.LastMessage(), Msg::EndOfCut);
    // Three samples give at least two steps to compare; with fewer the loop below would prove
    // little.
    ASSERT_GE(samples.size(), 3u);
    // The bar moves on, the time left counts down, and together they make the whole run.
    const double total = samples.front().elapsed + samples.front().remaining;
    for (size_t k = 1; k < samples.size(); ++k) {
        EXPECT_GE(samples[k].bar, samples[k - 1].bar);
        EXPECT_LT(samples[k].remaining, samples[k - 1].remaining);
        // Time gone and time left must add up to the same total in every sample, apart from
        // rounding.
        EXPECT_NEAR(samples[k].elapsed + samples[k].remaining, total, 1e-6);
    }
    // The bar runs on a finer scale than percent, since its value passes 500.
    EXPECT_GT(samples.back().bar, 500);
    EXPECT_TRUE(heatShown);
    EXPECT_TRUE(wireShown);
    // After the cut the wire is cold, and the panel says so.
    EXPECT_TRUE(heat->text().endsWith(" 0 %)")) << heat->text().toStdString();
    EXPECT_TRUE(bar->isHidden());
}

TEST(CutPartGui, TheAnimationKeepsThePanelAndEndsEarlyByItsButtonOrEsc) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Esc" : "button");
        CutGui gui;
        gui.PlaceAirfoilAndOpenCutTab();
        auto* animation = gui.Find<QAbstractButton>("cmdSimulation");
        // The rendered picture is kept rather than the icon, because pixels can be compared for
        // equality.
        const QImage idle = animation->icon().pixmap(22).toImage();
        gui.Click("cmdSimulation");
        ASSERT_TRUE(gui.window->Machine().Panels.Cut.AnimationRunning);
        // Its picture says that a click now stops it.
        EXPECT_NE(animation->icon().pixmap(22).toImage(), idle);
        // The tabs, the tab's panel and the cut button that changes nothing stay in reach.
        EXPECT_TRUE(gui.Hidden("pctMasquage"));
        EXPECT_TRUE(gui.Find("SSTab1")->isEnabled());
        EXPECT_FALSE(gui.Find("cmdDecouper")->isEnabled());
        EXPECT_TRUE(gui.Checked("cmdSimulation"));
        // Fires one tick by the signal's name, without waiting for the timer's interval.
        QMetaObject::invokeMethod(gui.Find<QTimer>("TimerFilm"), "timeout");
        if (byKey) gui.PressEsc();
        else gui.Click("cmdSimulation");
        EXPECT_FALSE(gui.window->Machine().Panels.Cut.AnimationRunning);
        // Clearing the flag is not enough: the timer itself has to be off, or further ticks would
        // follow.
        EXPECT_FALSE(gui.Find<QTimer>("TimerFilm")->isActive());
        EXPECT_TRUE(gui.Find("cmdDecouper")->isEnabled());
        EXPECT_FALSE(gui.Checked("cmdSimulation"));
        EXPECT_EQ(animation->icon().pixmap(22).toImage(), idle);
    }
}

TEST(CutPartGui, AfterAStopResumeFinishesTheCut) {
    CutGui gui;
    gui.CutStoppedAtRecord(25);
    // This click too returns only when the rest of the cut has been run, so the end message can be
    // checked directly.
    gui.Click("cmdRepriseDecoupe");
    EXPECT_EQ(gui.LastMessage(), Msg::EndOfCut);
    EXPECT_TRUE(gui.Hidden("pctRepriseDecoupe"));
    EXPECT_FALSE(gui.Sim().HeatOn());
}

// The segment ends the machine ran in its last queue that began with a
// warm-up dwell, from that dwell's end (where the wire starts) on.
std::vector<std::array<int64_t, 2>> LastCutPositions(const SimulatedInterpolator& sim) {
    const auto& trace = sim.Trace();
    size_t start = trace.size();
    for (size_t k = 0; k < trace.size(); ++k)
        if (trace[k].What == TracePoint::RecordEnd && (trace[k].Flags & RecordDwell)) start = k;
    std::vector<std::array<int64_t, 2>> out;
    for (size_t k = start; k < trace.size(); ++k)
        if (trace[k].What == TracePoint::RecordEnd && !(trace[k].Flags & RecordEnd))
            out.push_back({trace[k].Position[0], trace[k].Position[1]});
    return out;
}

// A cut stopped in a segment and resumed runs, from the exact stop point,
// every point the whole cut would have run after it, each once.
TEST(CutPartGui, ResumeGoesOnFromTheStopPointThroughEveryRemainingPoint) {
    CutGui whole;
    whole.OpenValidationPanel();
    whole.Click("cmdFaireOrigineAvantDecoupe");
    ASSERT_EQ(whole.LastMessage(), Msg::EndOfCut);
    const auto planned = LastCutPositions(whole.Sim());
    ASSERT_GT(planned.size(), 40u);

    for (const int32_t k : {3, 30}) {
        SCOPED_TRACE(k);
        CutGui gui;
        gui.CutStoppedAtRecord(k);
        const auto& trace = gui.Sim().Trace();
        ASSERT_EQ(trace.back().What, TracePoint::Stop);
        const std::array<int64_t, 2> stop{trace.back().Position[0], trace.back().Position[1]};
        const size_t reached = LastCutPositions(gui.Sim()).size();  // the points run before the stop
        ASSERT_GE(reached, 1u);
        ASSERT_LT(reached, planned.size());
        gui.person.Shown.clear();
        gui.Click("cmdRepriseDecoupe");
        ASSERT_EQ(gui.LastMessage(), Msg::EndOfCut);
        const auto resumed = LastCutPositions(gui.Sim());
        ASSERT_FALSE(resumed.empty());
        EXPECT_NEAR(resumed.front()[0], stop[0], 1);  // warmed up where the wire stopped
        EXPECT_NEAR(resumed.front()[1], stop[1], 1);
        const std::vector<std::array<int64_t, 2>> rest(resumed.begin() + 1, resumed.end());
        const std::vector<std::array<int64_t, 2>> expected(planned.begin() + static_cast<std::ptrdiff_t>(reached),
                                                           planned.end());
        ASSERT_EQ(rest.size(), expected.size());
        for (size_t i = 0; i < rest.size(); ++i) {
            EXPECT_NEAR(rest[i][0], expected[i][0], 1) << i;
            EXPECT_NEAR(rest[i][1], expected[i][1], 1) << i;
        }
    }
}

TEST(CutPartGui, AfterAStopEachReturnRouteReachesTheRestPosition) {
    for (int route = 0; route < 3; ++route) {
        SCOPED_TRACE(route);
        // Each route needs its own stopped cut, because a finished return closes the panel.
        CutGui gui;
        gui.CutStoppedAtRecord(30);
        gui.Click(ui::ArrayName("optTrajetRetour", route));
        EXPECT_TRUE(gui.Checked(ui::ArrayName("optTrajetRetour", route)));
        // On the way back, resume and the routes do nothing: they say so by being greyed.
        bool greyed = false;
        gui.person.OnPump = [&](int) {
            // The route after the chosen one is examined, with 2 wrapping round to 0, so it is a
            // button that was not selected. The stop button has to stay usable meanwhile.
            greyed = !gui.Find("cmdRepriseDecoupe")->isEnabled() &&
                     !gui.Find(ui::ArrayName("optTrajetRetour", (route + 1) % 3))->isEnabled() &&
                     gui.Find("cmdStopRetourApresReprise")->isEnabled();
            gui.person.OnPump = nullptr;
        };
        gui.Click("cmdLancerRetourApresStop");
        EXPECT_TRUE(greyed);
        EXPECT_TRUE(gui.Find("cmdRepriseDecoupe")->isEnabled());
        EXPECT_EQ(gui.LastMessage(), Msg::ReturnedAfterCut);
        const auto at = gui.Sim().Position();
        // The wire rests at X 0 and at the top of the Y travel. The position array counts from 0
        // while MmToSteps counts axes from 1, so at[1] belongs to axis 2.
        EXPECT_EQ(at[0], 0);
        EXPECT_EQ(at[1], gui.M().Type.MmToSteps(2, gui.M().Type.TravelY));
        EXPECT_FALSE(gui.Sim().HeatOn());
        EXPECT_TRUE(gui.Hidden("pctRepriseDecoupe"));
        EXPECT_TRUE(gui.Hidden("pctValidationDecoupe"));
    }
}

TEST(CutPartGui, TheStopPanelSaysWhetherTheWireIsHot) {
    CutGui gui;
    gui.CutStoppedAtRecord(30);
    auto* state = gui.Find<QLabel>("lblEtatChauffeStop");
    // Right after the stop the heat is off, and the label must say so before any return is
    // started.
    EXPECT_TRUE(state->text().endsWith(" 0 %)")) << state->text().toStdString();
    // The return warms the wire up before it leaves the foam.
    bool hotShown = false;
    gui.person.OnPump = [&](int) {
        // The simulator and the label must agree in the same pump: hot on the machine, 65 % in the
        // text and red in the style.
        hotShown = hotShown || (gui.Sim().HeatOn() && state->text().endsWith(" 65 %)") &&
                                state->styleSheet().contains("#d01010"));
    };
    gui.Click("cmdLancerRetourApresStop");
    gui.person.OnPump = nullptr;
    EXPECT_EQ(gui.LastMessage(), Msg::ReturnedAfterCut);
    EXPECT_TRUE(hotShown);
    EXPECT_TRUE(state->text().endsWith(" 0 %)")) << state->text().toStdString();
}

TEST(CutPartGui, AfterAStopAbandonLeavesTheWireCold) {
    CutGui gui;
    gui.CutStoppedAtRecord(15);
    gui.Click("cmdAnnulerReprise");
    EXPECT_EQ(gui.LastMessage(), Msg::Abandoned);
    // Abandoning moves on without a return, so unlike the return routes the wire does not have to
    // be heated again.
    EXPECT_FALSE(gui.Sim().HeatOn());
    EXPECT_TRUE(gui.Hidden("pctRepriseDecoupe"));
    EXPECT_TRUE(gui.Hidden("pctValidationDecoupe"));
}

TEST(CutPartGui, MaterialButtonsStoreAndRefuse) {
    CutGui gui;
    // The default material cannot be deleted.
    gui.Click("cmdGestionMatiere_2");
    EXPECT_EQ(gui.LastMessage(), Msg::LineCannotBeDeleted);

    // A new material under a name typed with blanks around it.
    QTimer::singleShot(0, [] {
        // The name dialog blocks the click that opens it, so this runs inside the dialog's own
        // event loop. It must be queued before the click, and it finds the dialog among the
        // top-level windows.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QInputDialog*>(top)) {
                box->setTextValue("  Balsa  ");
                box->accept();
            }
    });
    gui.Click("cmdGestionMatiere_0");
    auto* combo = gui.Find<QComboBox>("comboMatieres");
    // The default material and the new one, stored under its trimmed name.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_TRUE(combo->currentText().startsWith("Balsa - "));
    EXPECT_EQ(gui.window->App().CurrentMaterialName, "Balsa");

    // Deleting it, after Yes, brings the default material back.
    gui.person.Answers = {MessageAnswer::Yes};
    // The answer has to be waiting before the click, since the question is put during it.
    gui.Click("cmdGestionMatiere_2");
    // The question is the last message, so a successful delete reports nothing further.
    EXPECT_EQ(gui.LastMessage(), Msg::ConfirmDeleteMaterial);
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(gui.window->App().CurrentMaterialName, DefaultMaterialName);
}

} // namespace
} // namespace plz

namespace plz {
namespace {

// Closing the window while the wire cuts: asked first; then the wire stops
// and goes cold, the run ends stopped (never completed), and only then does
// the window close, asking whether to leave the wire in the foam but not to
// confirm the close a second time.
TEST(CutPartGui, ClosingDuringACutStopsTheWireThenCloses) {
    for (const bool closeAnyway : {false, true}) {
        SCOPED_TRACE(closeAnyway);
        CutGui gui;
        gui.window->show();
        gui.OpenValidationPanel();
        gui.person.OnPump = [&gui](int) {
            const MachineContext& m = gui.M();
            if (m.Panels.Cut.Phase != CutPhase::Cutting || m.Panels.Cut.Segment < 20) return;
            gui.person.OnPump = nullptr;
            gui.window->close();
        };
        // Yes: stop and close; then, with the wire in the foam, leave it or not.
        gui.person.Answers = {MessageAnswer::Yes, closeAnyway ? MessageAnswer::Yes : MessageAnswer::No};
        gui.Click("cmdFaireOrigineAvantDecoupe");
        QApplication::processEvents();  // the close that waited for the machine
        CutSession& session = *gui.window->findChild<ui::GcodeCutPart*>("GcodeCutPart")->Cut().Session();
        EXPECT_EQ(session.Outcome, CutOutcome::Stopped);
        const std::vector<int> shown = gui.person.Numbers();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), Msg::EndOfCut), 0);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), Msg::CloseDuringProcedure), 1);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), Msg::CloseWithWireInFoam), 1);
        // No cold move through the foam is offered, and the close is not asked twice.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), Msg::ParkBeforeClosing), 0);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), Msg::ConfirmCloseSimulation), 0);
        EXPECT_FALSE(gui.Sim().HeatOn());
        EXPECT_EQ(gui.window->isVisible(), !closeAnyway);
        if (!closeAnyway) {
            EXPECT_FALSE(gui.Hidden("pctRepriseDecoupe"));  // the returns stay offered
        }
    }
}

TEST(CutPartGui, NoToClosingDuringACutLeavesTheCutRunning) {
    CutGui gui;
    gui.window->show();
    gui.OpenValidationPanel();
    gui.person.OnPump = [&gui](int) {
        if (gui.M().Panels.Cut.Phase != CutPhase::Cutting) return;
        gui.person.OnPump = nullptr;
        gui.window->close();
    };
    gui.person.Answers = {MessageAnswer::No};
    gui.Click("cmdFaireOrigineAvantDecoupe");
    CutSession& session = *gui.window->findChild<ui::GcodeCutPart*>("GcodeCutPart")->Cut().Session();
    EXPECT_EQ(session.Outcome, CutOutcome::Completed);
    EXPECT_TRUE(gui.window->isVisible());
}

} // namespace
} // namespace plz

namespace plz {
namespace {

// One machine procedure at a time: while the cut runs, the manual panel's
// jog and return are refused with a message and move nothing; the cut goes
// on to its end.
TEST(CutPartGui, AProcedureStartedDuringACutIsRefused) {
    CutGui gui;
    gui.OpenValidationPanel();
    bool tried = false;
    gui.person.OnPump = [&](int) {
        if (tried || gui.M().Panels.Cut.Phase != CutPhase::Cutting) return;
        tried = true;
        gui.window->Manual().GoClicked(0);
        gui.window->Manual().ReturnToOrigin();
        gui.window->Manual().HomeClicked(HomeOption::X);
    };
    gui.Click("cmdFaireOrigineAvantDecoupe");
    ASSERT_TRUE(tried);
    const std::vector<int> shown = gui.person.Numbers();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), Msg::ProcedureRunning), 3);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), Msg::ReturnQuestion), 0);
    CutSession& session = *gui.window->findChild<ui::GcodeCutPart*>("GcodeCutPart")->Cut().Session();
    EXPECT_EQ(session.Outcome, CutOutcome::Completed);
    EXPECT_EQ(gui.window->Manual().LastOutcome, ManualOutcome::Refused);
}

// Closing the window during a jog: asked, the jog stops, then the window closes.
TEST(CutPartGui, ClosingDuringAJogStopsItThenCloses) {
    CutGui gui;
    gui.window->show();
    gui.Click("cmdDeplacementsManuels");
    int jogPumps = 0;
    gui.person.OnPump = [&gui, &jogPumps](int) {
        if (!gui.window->Manual().JogRunning || ++jogPumps < 50) return;
        gui.person.OnPump = nullptr;
        gui.window->close();
    };
    gui.Click("optGoManuel_0");
    QApplication::processEvents();
    const std::vector<int> shown = gui.person.Numbers();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), Msg::CloseDuringProcedure), 1);
    EXPECT_FALSE(gui.window->Manual().JogRunning);
    // Stopped away from rest and out of the foam: the parking is offered, the close not asked again.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), Msg::ParkBeforeClosing), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), Msg::ConfirmCloseSimulation), 0);
    EXPECT_FALSE(gui.window->isVisible());
}

} // namespace
} // namespace plz
