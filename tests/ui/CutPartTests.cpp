#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

#include "GuiTestSupport.h"
#include "core/Messages.h"
#include "library/ProfileFiles.h"
#include "machine/Packets.h"
#include "machine/SimulatedInterpolator.h"
#include "ui/Widgets.h"

namespace plz {
namespace {

struct CutGui : test::SimulatedMachineGui {
    int LastMessage() const { return person.Shown.empty() ? -1 : person.Shown.back().Number; }

    // An E387 airfoil of 250 mm chord placed in the block, then the cut tab.
    void PlaceAirfoilAndOpenCutTab() {
        std::vector<ExchangePoint> points;
        ASSERT_EQ(ReadDat(test::ReadBytes(test::DataFile("cutting/e387.dat")), points), ReadSucceeded);
        Sequence s;
        for (const ExchangePoint& p : points) {
            SequencePoint q;
            q.X = 15.0f + p.X * 250.0f;
            q.Y = 80.0f + p.Y * 250.0f;
            s.Points.push_back(q);
        }
        RecomputeBounds(s);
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
    double CutStoppedAtRecord(int32_t k) {
        OpenValidationPanel();
        double pressedAt = -1.0;
        QAbstractButton* stop = Find<QAbstractButton>("cmdSTOP");
        person.OnPump = [this, k, &pressedAt, stop](int) {
            const MachineContext& m = M();
            if (m.Buffer[1] != CmdInformation && m.Buffer[1] != CmdData) return;
            if (stop->isHidden() || m.ReplyRecord() < k) return;
            pressedAt = clock.Now();
            person.OnPump = nullptr;
            stop->click();
        };
        Click("cmdFaireOrigineAvantDecoupe");
        person.OnPump = nullptr;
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
    EXPECT_EQ(gui.window->App().CurrentProject.EntryType, 1);
    gui.Click("optSortirBloc_2");
    EXPECT_EQ(gui.window->App().CurrentProject.ExitType, 2);

    gui.Click("cmdDecouper");
    ASSERT_FALSE(gui.Hidden("pctValidationDecoupe"));
    EXPECT_FALSE(gui.Find<QLabel>("lblDureeDecoupe")->text().isEmpty());
    // The cut starts with the zero offset and the heat locked.
    EXPECT_TRUE(gui.Checked("optDecalage_2"));
    EXPECT_TRUE(gui.Checked("optChauffePendantDecoupe_1"));
    EXPECT_FALSE(gui.Find("hscChauffePendantDecoupe")->isEnabled());
    gui.Click("optDecalage_3");
    EXPECT_TRUE(gui.Checked("optDecalage_3"));
    EXPECT_NE(gui.Find<QLabel>("lblDureeDecoupe")->text(), QString());
    EXPECT_TRUE(gui.person.Shown.empty() || gui.LastMessage() == Msg::OffsetTruncated);

    gui.Click("cmdAnnulerDecoupe");
    EXPECT_TRUE(gui.Hidden("pctValidationDecoupe"));
    EXPECT_TRUE(gui.Checked("optDecalage_2"));
    gui.window->Tabs()->setCurrentIndex(0);
    EXPECT_TRUE(gui.Hidden("pctDecoupe"));
}

TEST(CutPartGui, EmptyProjectCannotBeCut) {
    CutGui gui;
    gui.window->Tabs()->setCurrentIndex(1);
    gui.Click("cmdDecouper");
    EXPECT_EQ(gui.LastMessage(), Msg::NothingToCut);
    EXPECT_TRUE(gui.Hidden("pctValidationDecoupe"));
}

TEST(CutPartGui, PlacedAirfoilIsCutToTheEndFromTheWindow) {
    CutGui gui;
    gui.OpenValidationPanel();
    bool eventsRan = false;
    QTimer::singleShot(0, gui.window.get(), [&] { eventsRan = true; });
    bool stopShownWhileRunning = false;
    QWidget* stop = gui.Find("cmdSTOP");
    QWidget* cancel = gui.Find("cmdAnnulerDecoupe");
    gui.person.OnPump = [&](int) {
        if (!stop->isHidden() && cancel->isHidden()) stopShownWhileRunning = true;
    };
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
    EXPECT_EQ(trace.back().What, TracePoint::RecordEnd);
}

TEST(CutPartGui, StopPressedDuringTheRunEndsItAtTheNextPoll) {
    CutGui gui;
    const double pressedAt = gui.CutStoppedAtRecord(20);
    // The machine stops well within 100 ms of the press on the clock.
    ASSERT_FALSE(gui.Sim().Trace().empty());
    EXPECT_EQ(gui.Sim().Trace().back().What, TracePoint::Stop);
    EXPECT_LT(gui.Sim().Trace().back().Time - pressedAt, 0.1);
    EXPECT_FALSE(gui.Sim().Running());
    EXPECT_FALSE(gui.Sim().HeatOn());
    EXPECT_FALSE(gui.Hidden("pctRepriseDecoupe"));
    EXPECT_FALSE(gui.Find<QLabel>("lblNumSegmentStop")->text().isEmpty());
}

TEST(CutPartGui, AfterAStopResumeFinishesTheCut) {
    CutGui gui;
    gui.CutStoppedAtRecord(25);
    gui.Click("cmdRepriseDecoupe");
    EXPECT_EQ(gui.LastMessage(), Msg::EndOfCut);
    EXPECT_TRUE(gui.Hidden("pctRepriseDecoupe"));
    EXPECT_FALSE(gui.Sim().HeatOn());
}

TEST(CutPartGui, AfterAStopEachReturnRouteReachesTheRestPosition) {
    for (int route = 0; route < 3; ++route) {
        SCOPED_TRACE(route);
        CutGui gui;
        gui.CutStoppedAtRecord(30);
        gui.Click(ui::ArrayName("optTrajetRetour", route));
        EXPECT_TRUE(gui.Checked(ui::ArrayName("optTrajetRetour", route)));
        gui.Click("cmdLancerRetourApresStop");
        EXPECT_EQ(gui.LastMessage(), Msg::ReturnedAfterCut);
        const auto at = gui.Sim().Position();
        EXPECT_EQ(at[0], 0);
        EXPECT_EQ(at[1], gui.M().Type.MmToSteps(2, gui.M().Type.TravelY));
        EXPECT_FALSE(gui.Sim().HeatOn());
        EXPECT_TRUE(gui.Hidden("pctRepriseDecoupe"));
        EXPECT_TRUE(gui.Hidden("pctValidationDecoupe"));
    }
}

TEST(CutPartGui, AfterAStopAbandonLeavesTheWireCold) {
    CutGui gui;
    gui.CutStoppedAtRecord(15);
    gui.Click("cmdAnnulerReprise");
    EXPECT_EQ(gui.LastMessage(), Msg::Abandoned);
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
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QInputDialog*>(top)) {
                box->setTextValue("  Balsa  ");
                box->accept();
            }
    });
    gui.Click("cmdGestionMatiere_0");
    auto* combo = gui.Find<QComboBox>("comboMatieres");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_TRUE(combo->currentText().startsWith("Balsa - "));
    EXPECT_EQ(gui.window->App().CurrentMaterialName, "Balsa");

    // Deleting it, after Yes, brings the default material back.
    gui.person.Answers = {MessageAnswer::Yes};
    gui.Click("cmdGestionMatiere_2");
    EXPECT_EQ(gui.LastMessage(), Msg::ConfirmDeleteMaterial);
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(gui.window->App().CurrentMaterialName, DefaultMaterialName);
}

} // namespace
} // namespace plz
