// Placing profiles with the pointer: double-click and drag from the preview,
// the add-point box, block size boxes and the fit options.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include <functional>

#include "EditorTestsSupport.h"
#include "core/Messages.h"

namespace plz {
namespace {

using test::EditorGui;
using test::Profile;

TEST(EditorPlacement, DoubleClickedProfileLandsAt5And3AndIsDrawn) {
    EditorGui gui;
    gui.ShowInPreview({Profile({{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}})});
    gui.AddFromPreview(1);
    ASSERT_EQ(gui.project().ProjectCount(), 1);
    const Sequence& placed = gui.project().ProjectSequences[0];
    EXPECT_FLOAT_EQ(placed.MinX, 5.0f);
    EXPECT_FLOAT_EQ(placed.MinY, 3.0f);
    EXPECT_EQ(placed.Selected, 0);
    EXPECT_TRUE(gui.find<QAbstractButton>("cmdUndo_0")->isEnabled());
    EXPECT_FALSE(gui.find<QAbstractButton>("cmdUndo_1")->isEnabled());

    // The profile's bottom edge is painted black on the persistent picture.
    gui.part->ViewCanvas().Flush();
    const QImage& picture = gui.view()->PersistentLayer();
    const QPoint bottom = gui.ViewPixel(15.0f, 3.0f).toPoint();
    bool black = false;
    for (int dy = -1; dy <= 1; ++dy) black = black || picture.pixel(bottom + QPoint(0, dy)) == qRgb(0, 0, 0);
    EXPECT_TRUE(black);
    EXPECT_EQ(picture.pixel(gui.ViewPixel(150.0f, 150.0f).toPoint()), qRgb(255, 255, 255));
}

TEST(EditorPlacement, ADropJoinsTheProjectPathAtTheNearestEnds) {
    // The project path runs from B (50, 50) to A (100, 50). The carried line is
    // dropped with its centre on the pointer, near A or near B, either way round.
    const struct {
        const char* code;
        bool rightwards;  // carried profile drawn from left to right
        float dropX;
        size_t placedAt;  // index of the new profile
        float firstX;     // X of its first point after the drop
    } cases[] = {
        {"AD", true, 125.0f, 1, 115.0f},
        {"AC", false, 125.0f, 1, 115.0f},
        {"BC", true, 25.0f, 0, 15.0f},
        {"BD", false, 25.0f, 0, 15.0f},
    };
    for (const auto& c : cases) {
        EditorGui gui;
        gui.ShowInPreview({Profile({{0, 0}, {50, 0}}),
                           c.rightwards ? Profile({{0, 20}, {20, 20}}) : Profile({{20, 20}, {0, 20}})});
        // The first line onto the empty project, its centre on (75, 50).
        const Sequence& first = gui.window().App().PreviewScreenSequences[0];
        const QPointF firstMiddle = gui.PreviewPixel((first.MinX + first.MaxX) / 2, first.MinY);
        gui.Drag(gui.preview(), firstMiddle, gui.view(), gui.ViewPixel(75.0f, 50.0f));
        ASSERT_EQ(gui.project().ProjectCount(), 1) << c.code;

        const Sequence& second = gui.window().App().PreviewScreenSequences[1];
        const QPointF secondMiddle = gui.PreviewPixel((second.MinX + second.MaxX) / 2, second.MinY);
        gui.Drag(gui.preview(), secondMiddle, gui.view(), gui.ViewPixel(c.dropX, 50.0f));
        ASSERT_EQ(gui.project().ProjectCount(), 2) << c.code;
        EXPECT_EQ(gui.model().DropCode(), c.code);
        const Sequence& placed = gui.project().ProjectSequences[c.placedAt];
        EXPECT_NEAR(placed.Points.front().X, c.firstX, 1.0) << c.code;
        EXPECT_NEAR(placed.Points.front().Y, 50.0f, 1.0) << c.code;
    }
}

TEST(EditorPlacement, AnAddedPointLandsExactlyOnTheDrop) {
    EditorGui gui;
    const QPointF drop = gui.ViewPixel(60.0f, 40.0f);
    gui.Drag(gui.addBox(), QPointF(15, 15), gui.view(), drop);
    ASSERT_EQ(gui.project().ProjectCount(), 1);
    const auto [x, y] = gui.ViewPoint(drop);
    ASSERT_EQ(gui.project().ProjectSequences[0].PointCount(), 1);
    EXPECT_FLOAT_EQ(gui.project().ProjectSequences[0].Points[0].X, x);
    EXPECT_FLOAT_EQ(gui.project().ProjectSequences[0].Points[0].Y, y);

    // Released where it started, the box gives nothing.
    gui.Drag(gui.addBox(), QPointF(15, 15), gui.addBox(), QPointF(20, 26));
    EXPECT_EQ(gui.project().ProjectCount(), 1);
}

TEST(EditorPlacement, BlockBoxesAcceptUpToTheMachineAndFilterKeys) {
    EditorGui gui;
    auto* width = gui.find<QLineEdit>("txtBloc_1");
    auto* limit = gui.find<QLabel>("lblBlocMaxi_1");
    const struct {
        const char* typed;
        bool accepted;
        const char* shown;
    } cases[] = {{"303", false, "240"}, {"302", true, "302"}, {"1", false, "302"}, {"2", true, "2"}, {"2x5", true, "25"}};
    for (const auto& c : cases) {
        gui.Type("txtBloc_1", c.typed);
        EXPECT_EQ(width->text(), c.shown) << c.typed;
        EXPECT_EQ(limit->styleSheet().contains("red"), !c.accepted) << c.typed;
        if (!c.accepted) {
            EXPECT_EQ(width->selectedText(), width->text()) << c.typed;
        }
    }
    EXPECT_FLOAT_EQ(gui.project().BlockWidth, 25.0f);

    // An edit left without Enter or Tab is dropped; Tab confirms it and goes to the other box.
    gui.Type("txtBloc_1", "120", false);
    gui.find<QLineEdit>("txtBloc_0")->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(width->text(), "25");
    EXPECT_FLOAT_EQ(gui.project().BlockWidth, 25.0f);
    gui.Type("txtBloc_1", "120", false);
    QTest::keyClick(width, Qt::Key_Tab);
    EXPECT_FLOAT_EQ(gui.project().BlockWidth, 120.0f);
    EXPECT_TRUE(gui.find<QLineEdit>("txtBloc_0")->hasFocus());
}

// A click through the window system, which moves the focus as a person's click does.
void ClickAsAPerson(QWidget* target, QPointF at) {
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    QApplication::processEvents();
}

// A refused size turns the limit label red while the box shows the old size
// again; the red ends as soon as the person moves on: a click on a view,
// another box, or typing anew. Only the label of the refused box changes.
TEST(EditorPlacement, ARefusedBlockSizeStopsShowingRedWhenThePersonMovesOn) {
    const struct {
        const char* how;
        std::function<void(EditorGui&)> moveOn;
    } cases[] = {
        {"click on the project view", [](EditorGui& gui) { ClickAsAPerson(gui.view(), gui.ViewPixel(100.0f, 100.0f)); }},
        {"click on the preview", [](EditorGui& gui) { ClickAsAPerson(gui.preview(), QPointF(40, 40)); }},
        {"the other box", [](EditorGui& gui) { gui.find<QLineEdit>("txtBloc_0")->setFocus(Qt::MouseFocusReason); }},
        {"typing again", [](EditorGui& gui) { QTest::keyClicks(gui.find<QLineEdit>("txtBloc_1"), "1"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        EditorGui gui;
        gui.Type("txtBloc_0", "999");
        gui.Type("txtBloc_1", "999");
        auto* width = gui.find<QLineEdit>("txtBloc_1");
        ASSERT_TRUE(gui.find<QLabel>("lblBlocMaxi_1")->styleSheet().contains("red"));
        ASSERT_EQ(width->text(), "240");
        c.moveOn(gui);
        QApplication::processEvents();
        EXPECT_FALSE(gui.find<QLabel>("lblBlocMaxi_1")->styleSheet().contains("red"));
        EXPECT_FLOAT_EQ(gui.project().BlockWidth, 240.0f);
    }
}

// What a new person may type in a block box: the box goes back to the size in
// use, the reason stands on the line under the boxes, no message box comes,
// and nothing under the boxes moves.
TEST(EditorPlacement, ARefusedBlockSizeSaysWhyOnALineThatNeverMoves) {
    const struct {
        const char* box;
        const char* text;
        const char* reason;
    } cases[] = {
        {"txtBloc_0", "-50", "Doit dépasser 1 mm"},
        {"txtBloc_0", "0", "Doit dépasser 1 mm"},
        {"txtBloc_1", "99999", "Trop grand pour la machine"},
        {"txtBloc_1", "1,2,3", "Ce n'est pas un nombre"},
        {"txtBloc_0", "", "Ce n'est pas un nombre"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.text + "\"");
        EditorGui gui;
        auto* reason = gui.find<QLabel>("lblBlocRefus");
        auto* below = gui.find<QWidget>("cmdAjusterAuBloc");
        const QPoint placeBefore = below->mapTo(&gui.window(), QPoint(0, 0));
        EXPECT_TRUE(reason->text().isEmpty());
        gui.gui.person.Shown.clear();
        const float height = gui.project().BlockHeight, width = gui.project().BlockWidth;
        auto* box = gui.find<QLineEdit>(c.box);
        const QString shownBefore = box->text();
        gui.Type(c.box, c.text, false);
        if (*c.text == '\0') QTest::keyClick(box, Qt::Key_Backspace);  // the selected size is wiped
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(gui.gui.person.Shown.empty());
        EXPECT_EQ(gui.project().BlockHeight, height);
        EXPECT_EQ(gui.project().BlockWidth, width);
        EXPECT_EQ(box->text(), shownBefore);
        EXPECT_TRUE(reason->text().endsWith(QString::fromUtf8(c.reason))) << reason->text().toStdString();
        EXPECT_FALSE(reason->text().contains('\n'));
        EXPECT_EQ(below->mapTo(&gui.window(), QPoint(0, 0)), placeBefore);
        // Typing again ends it.
        QTest::keyClicks(box, "1");
        QApplication::processEvents();
        EXPECT_TRUE(reason->text().isEmpty());
        EXPECT_EQ(below->mapTo(&gui.window(), QPoint(0, 0)), placeBefore);
    }
}

TEST(EditorPlacement, AClickOnTheViewLeavesTheBoxSoDeleteDeletesTheSelection) {
    EditorGui gui;
    gui.Place({Profile({{20, 20}, {40, 20}, {40, 40}, {20, 40}, {20, 20}})});
    gui.Type("txtBloc_1", "300");
    ASSERT_TRUE(gui.find<QLineEdit>("txtBloc_1")->hasFocus());
    gui.Move(gui.view(), gui.ViewPixel(30.0f, 30.0f));
    ClickAsAPerson(gui.view(), gui.ViewPixel(30.0f, 30.0f));
    ASSERT_EQ(gui.project().SelectedCount, 1);
    EXPECT_FALSE(gui.find<QLineEdit>("txtBloc_1")->hasFocus());
    gui.Key(Qt::Key_Delete);
    EXPECT_EQ(gui.project().ProjectCount(), 0);
    EXPECT_EQ(gui.find<QLineEdit>("txtBloc_1")->text(), "300");
}

TEST(EditorPlacement, FitToBlockScalesTheProjectAndUndoSwitchesItOff) {
    EditorGui gui;
    gui.ShowInPreview({Profile({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}})});
    gui.AddFromPreview(1);
    auto* fit = gui.find<QCheckBox>("chkCentrer_0");
    fit->click();
    ASSERT_TRUE(fit->isChecked());
    const Sequence& s = gui.project().ProjectSequences[0];
    EXPECT_NEAR(s.MaxX - s.MinX, 234.0f, 0.01f);
    EXPECT_NEAR(s.MaxY - s.MinY, 117.0f, 0.01f);
    EXPECT_NEAR(gui.window().App().SourceScale, 2.34f, 1e-5f);
    EXPECT_TRUE(fit->styleSheet().contains("255, 0, 0"));

    gui.click("cmdUndo_0");
    EXPECT_FALSE(fit->isChecked());
    EXPECT_TRUE(fit->styleSheet().isEmpty());
    EXPECT_NEAR(gui.project().ProjectSequences[0].MaxX - gui.project().ProjectSequences[0].MinX, 100.0f, 0.01f);

    // A profile of zero height cannot be fitted: message 16.
    gui.gui.person.Shown.clear();
    gui.gui.person.Answers.push_back(MessageAnswer::No);
    gui.click("cmdNouveauProjet");
    EXPECT_EQ(gui.gui.person.Numbers(), std::vector<int>{Msg::SaveBeforeReplacing});
    EXPECT_EQ(gui.project().ProjectCount(), 0);
    gui.gui.person.Shown.clear();
    gui.ShowInPreview({Profile({{0, 0}, {30, 0}})});
    gui.AddFromPreview(1);
    gui.find<QCheckBox>("chkCentrer_0")->click();
    EXPECT_EQ(gui.gui.person.Numbers(), std::vector<int>{Msg::ZeroDimension});
    EXPECT_EQ(gui.gui.person.Shown.back().Icon, MessageIcon::Information);
}

} // namespace
} // namespace plz
