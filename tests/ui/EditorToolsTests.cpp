// The tool box on the real project view: selection, drags, the entry strip,
// the point tools, the arrange buttons, the Delete key and undo.
#include <gtest/gtest.h>

#include <QTest>

#include <QLineEdit>

#include <QCheckBox>
#include <QLabel>
#include <QResizeEvent>
#include <QTabWidget>

#include "EditorTestsSupport.h"
#include "core/Messages.h"
#include "ui/PainterCanvas.h"

namespace plz {
namespace {

using test::EditorGui;
using test::Profile;
using test::Square;

// Clicks the middle of a profile's box.
void ClickProfile(EditorGui& gui, size_t index, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    const Sequence& s = gui.project().ProjectSequences[index];
    gui.Click(gui.view(), gui.ViewPixel((s.MinX + s.MaxX) / 2, (s.MinY + s.MaxY) / 2), keys);
}

// The entry strip's captions and boxes stay in place whether a selection's
// size shows at the right end or not.
TEST(EditorTools, TheStripFieldsKeepTheirPlacesWithAndWithoutASelection) {
    EditorGui gui;
    gui.Place({Square(20, 20, 20)});
    const QStringList fields = {"lblMesures_0", "txtMesures_0", "lblMesures_1", "txtMesures_1"};
    auto places = [&] {
        QApplication::processEvents();
        std::vector<QRect> rects;
        for (const QString& name : fields) rects.push_back(gui.find<QWidget>(name)->geometry());
        return rects;
    };
    gui.Key(Qt::Key_Escape);
    ASSERT_EQ(gui.project().SelectedCount, 0);
    ASSERT_FALSE(gui.find<QWidget>("lblDimensionSelection")->isVisible());
    const std::vector<QRect> unselected = places();
    ClickProfile(gui, 0);
    ASSERT_EQ(gui.project().SelectedCount, 1);
    ASSERT_TRUE(gui.find<QWidget>("lblDimensionSelection")->isVisible());
    EXPECT_EQ(places(), unselected);
}

TEST(EditorTools, ClickCtrlClickBandAndEscapeSelect) {
    EditorGui gui;
    gui.Place({Square(20, 20, 20), Square(60, 20, 20)});
    auto* label = gui.find<QLabel>("lblDimensionSelection");

    ClickProfile(gui, 0);
    EXPECT_EQ(gui.project().SelectedCount, 1);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QString::fromUtf8("Sélection : 20.0 mm x 20.0 mm"));
    EXPECT_TRUE(gui.find<QLineEdit>("txtMesures_0")->isEnabled());

    ClickProfile(gui, 1, Qt::ControlModifier);
    EXPECT_EQ(gui.project().SelectedCount, 2);
    EXPECT_EQ(label->text(), QString::fromUtf8("Sélection : 60.0 mm x 20.0 mm"));
    ClickProfile(gui, 0, Qt::ControlModifier);
    EXPECT_EQ(gui.project().SelectedCount, 1);
    EXPECT_TRUE(gui.project().ProjectSequences[1].IsSelected());

    gui.Key(Qt::Key_Escape);
    EXPECT_EQ(gui.project().SelectedCount, 0);
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(gui.find<QLineEdit>("txtMesures_0")->isEnabled());

    // A Ctrl band from empty space toggles every profile it encloses.
    gui.Drag(gui.view(), gui.ViewPixel(10, 10), gui.view(), gui.ViewPixel(90, 50), Qt::ControlModifier);
    EXPECT_EQ(gui.project().SelectedCount, 2);
}

TEST(EditorTools, MoveDragShowsTheTotalAndMovesAtTheDrop) {
    EditorGui gui;
    gui.Place({Square(20, 20, 20)});
    ClickProfile(gui, 0);
    const QPointF start = gui.ViewPixel(30, 30), end = gui.ViewPixel(40, 35);
    const float dx = gui.ViewPoint(end).first - gui.ViewPoint(start).first;
    const float dy = gui.ViewPoint(end).second - gui.ViewPoint(start).second;
    gui.Drag(gui.view(), start, gui.view(), end);
    const Sequence& s = gui.project().ProjectSequences[0];
    EXPECT_NEAR(s.MinX, 20.0f + dx, 1e-3f);
    EXPECT_NEAR(s.MinY, 20.0f + dy, 1e-3f);
    EXPECT_EQ(gui.find<QLineEdit>("txtMesures_0")->text().toStdString(), FormatOneDecimal(dx));
    EXPECT_EQ(gui.find<QLineEdit>("txtMesures_1")->text().toStdString(), FormatOneDecimal(dy));

    // A drag released outside the view changes nothing.
    const float before = s.MinX;
    gui.Move(gui.view(), gui.ViewPixel(s.MinX + 5, s.MinY + 5));
    gui.Press(gui.view(), gui.ViewPixel(s.MinX + 5, s.MinY + 5));
    gui.Move(gui.view(), gui.ViewPixel(s.MinX + 25, s.MinY + 5), Qt::LeftButton);
    gui.Release(gui.view(), QPointF(-40, -40));
    EXPECT_FLOAT_EQ(gui.project().ProjectSequences[0].MinX, before);
}

// The pixels of a layer that carry something: not white on the persistent
// picture, not transparent on the temporary one.
std::vector<QPoint> Inked(const QImage& image) {
    std::vector<QPoint> inked;
    const bool transparent = image.hasAlphaChannel();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (transparent ? qAlpha(c) != 0 : (c & 0xFFFFFF) != 0xFFFFFF) inked.emplace_back(x, y);
        }
    return inked;
}

// The pixels of profile s drawn alone through the view's window at the view's size.
std::vector<QPoint> Drawn(EditorGui& gui, const Sequence& s) {
    ui::DrawingSurface surface(nullptr, "expected");
    surface.resize(gui.view()->size());
    QResizeEvent resized(gui.view()->size(), QSize());
    QApplication::sendEvent(&surface, &resized);
    {
        ui::PainterCanvas canvas(&surface);
        canvas.SetWindow(gui.model().View().Window);
        canvas.SetPen(Rgb{0, 0, 255});
        canvas.Polyline(s.Points);
    }
    return Inked(surface.PersistentLayer());
}

// What a drag shows on the temporary layer is where the release puts the
// profile, at any zoom: a move, a rotation and a stretch, dragged to the four sides.
TEST(EditorTools, DragFeedbackIsWhereTheDropPutsTheProfile) {
    const struct {
        const char* name;
        const char* tool;
        int zoomNotches;  // wheel notches before the drag, + zooms in
        QPointF from, to;  // mm, from the frame's centre for the move and rotate, from its right edge for the stretch
        bool onlyProfileDrawn;
    } cases[] = {
        {"move down", "optOutils_0", 0, {0, 0}, {3, -25}, true},
        {"move up zoomed in", "optOutils_0", 3, {0, 0}, {-4, 12}, true},
        {"move right zoomed out", "optOutils_0", -2, {0, 0}, {30, 5}, true},
        {"rotate", "optOutils_1", 1, {15, 0}, {0, 15}, false},
        {"stretch down-right", "optOutils_2", 2, {0, 0}, {12, -8}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorGui gui;
        gui.Place({Profile({{60, 60}, {100, 60}, {100, 80}, {75, 100}, {60, 80}})});
        gui.Wheel(gui.view(), gui.ViewPixel(80, 80), c.zoomNotches);
        gui.click(c.tool);
        ClickProfile(gui, 0);
        ASSERT_EQ(gui.project().SelectedCount, 1);
        const bool stretch = std::string(c.tool) == "optOutils_2";
        const float baseX = stretch ? 100.0f : 80.0f, baseY = 80.0f;
        const QPointF start = gui.ViewPixel(baseX + c.from.x(), baseY + c.from.y());
        const QPointF end = gui.ViewPixel(baseX + c.to.x(), baseY + c.to.y());
        gui.Move(gui.view(), start);
        gui.Press(gui.view(), start);
        gui.Move(gui.view(), (start + end) / 2, Qt::LeftButton);
        gui.Move(gui.view(), end, Qt::LeftButton);
        QApplication::processEvents();
        gui.view()->Flush();
        const std::vector<QPoint> feedback = Inked(gui.view()->TemporaryLayer());
        gui.Release(gui.view(), end);

        const std::vector<QPoint> committed = Drawn(gui, gui.project().ProjectSequences[0]);
        ASSERT_FALSE(committed.empty());
        if (c.onlyProfileDrawn) {
            EXPECT_EQ(feedback, committed);
        } else {
            // The rotation also shows its cross and the line to the pointer.
            for (const QPoint& p : committed)
                EXPECT_TRUE(std::find(feedback.begin(), feedback.end(), p) != feedback.end()) << p.x() << "," << p.y();
        }
    }
}

TEST(EditorTools, RotatingAQuarterTurnShows90Or270) {
    const struct {
        double endDx, endDy;  // pixels from the centre, Y downwards
        const char* shown;
    } cases[] = {{0, -40, "90.0"}, {0, 40, "270.0"}};
    for (const auto& c : cases) {
        EditorGui gui;
        // A square whose centre is the point shown by a whole pixel, so that the
        // pointer's angles about it are exact.
        const QPointF centre = gui.ViewPixel(70, 70);
        const auto [cx, cy] = gui.ViewPoint(centre);
        gui.Place({Square(cx - 50, cy - 50, 100)});
        gui.click("optOutils_1");
        ClickProfile(gui, 0);
        ASSERT_EQ(gui.project().SelectedCount, 1);
        gui.Drag(gui.view(), centre + QPointF(40, 0), gui.view(), centre + QPointF(c.endDx, c.endDy));
        EXPECT_EQ(gui.find<QLineEdit>("txtMesures_0")->text(), c.shown);
        EXPECT_FALSE(gui.find<QLineEdit>("txtMesures_1")->isVisible());
    }
}

TEST(EditorTools, StretchHandlesFollowThePointerAndTheKeys) {
    EditorGui gui;
    gui.Place({Square(20, 20, 20)});
    gui.click("optOutils_2");
    ClickProfile(gui, 0);
    // Over the middle-right handle the pointer shows a left-right arrow.
    gui.Move(gui.view(), gui.ViewPixel(40, 30));
    EXPECT_EQ(gui.model().Tools().ActiveHandle, "MD");
    EXPECT_EQ(gui.view()->cursor().shape(), Qt::SizeHorCursor);
    gui.Drag(gui.view(), gui.ViewPixel(40, 30), gui.view(), gui.ViewPixel(50, 30));
    const Sequence& s = gui.project().ProjectSequences[0];
    EXPECT_NEAR(s.MaxX - s.MinX, 30.0f, 1.0f);
    EXPECT_FLOAT_EQ(s.MinX, 20.0f);
    EXPECT_NEAR(s.MaxY - s.MinY, 20.0f, 1e-4f);

    // With Alt the same handle mirrors about the frame's left edge.
    const float right = s.MaxX;
    gui.Drag(gui.view(), gui.ViewPixel(right, 30), gui.view(), gui.ViewPixel(right + 5, 30), Qt::AltModifier);
    EXPECT_FLOAT_EQ(s.MaxX, 20.0f);
    EXPECT_NEAR(s.MinX, 20.0f - (right - 20.0f), 1e-4f);

    // Ctrl held shows the selection pointer until it is released.
    QTest::keyPress(gui.KeyTarget(), Qt::Key_Control);
    EXPECT_EQ(gui.view()->cursor().shape(), Qt::PointingHandCursor);
    QTest::keyRelease(gui.KeyTarget(), Qt::Key_Control);
    EXPECT_NE(gui.view()->cursor().shape(), Qt::PointingHandCursor);
}

TEST(EditorTools, TypedEntriesAreTotalsSinceTheSelection) {
    EditorGui gui;
    gui.Place({Square(20, 20, 20)});
    ClickProfile(gui, 0);
    const Sequence& s = gui.project().ProjectSequences[0];

    gui.Type("txtMesures_0", "12,5");
    EXPECT_FLOAT_EQ(s.MinX, 32.5f);
    EXPECT_EQ(gui.find<QLineEdit>("txtMesures_0")->text(), "12.5");
    gui.Type("txtMesures_0", "12.5");
    EXPECT_FLOAT_EQ(s.MinX, 32.5f);

    // Tab applies the Y box and goes back to the X box.
    gui.Type("txtMesures_1", "-4", false);
    QTest::keyClick(gui.find<QLineEdit>("txtMesures_1"), Qt::Key_Tab);
    EXPECT_FLOAT_EQ(s.MinY, 16.0f);
    EXPECT_TRUE(gui.find<QLineEdit>("txtMesures_0")->hasFocus());

    // Not a number: message 15, the text stays for correcting.
    gui.Type("txtMesures_0", "1-2");
    EXPECT_EQ(gui.gui.person.Numbers(), std::vector<int>{Msg::NotANumber});
    EXPECT_EQ(gui.gui.person.Shown.back().Icon, MessageIcon::Error);
    EXPECT_EQ(gui.find<QLineEdit>("txtMesures_0")->text(), "1-2");
    EXPECT_FLOAT_EQ(s.MinX, 32.5f);
    // A letter never reaches the box.
    gui.Type("txtMesures_0", "7a", false);
    EXPECT_EQ(gui.find<QLineEdit>("txtMesures_0")->text(), "7");

    // Rotation: 450 degrees shows 90.0.
    gui.click("optOutils_1");
    gui.Key(Qt::Key_Escape);
    ClickProfile(gui, 0);
    gui.Type("txtMesures_0", "450");
    EXPECT_EQ(gui.find<QLineEdit>("txtMesures_0")->text(), "90.0");

    // Stretch: 200 % doubles about the frame's centre, 100 % returns, 0 % is refused.
    gui.click("optOutils_2");
    gui.Key(Qt::Key_Escape);
    ClickProfile(gui, 0);
    const float width = s.MaxX - s.MinX;
    gui.Type("txtMesures_0", "200");
    EXPECT_NEAR(s.MaxX - s.MinX, 2 * width, 1e-3f);
    gui.Type("txtMesures_0", "100");
    EXPECT_NEAR(s.MaxX - s.MinX, width, 1e-3f);
    gui.gui.person.Shown.clear();
    gui.Type("txtMesures_1", "0");
    EXPECT_EQ(gui.gui.person.Numbers(), std::vector<int>{Msg::NotANumber});
    EXPECT_NEAR(s.MaxY - s.MinY, width, 1e-3f);
}

TEST(EditorTools, CuttingATenPointProfileAtPoint4) {
    EditorGui gui;
    Sequence line;
    for (int k = 1; k <= 10; ++k) line.Points.push_back(SequencePoint{10.0f * k, 50.0f + (k % 2)});
    RecomputeBounds(line);
    gui.Place({line});
    gui.click("optOutils_5");
    EXPECT_TRUE(gui.find<QCheckBox>("chkCouleurProfils")->isChecked());
    EXPECT_TRUE(gui.find<QCheckBox>("chkVoirPoints")->isChecked());

    gui.Click(gui.view(), gui.ViewPixel(10, 51));
    EXPECT_EQ(gui.gui.person.Numbers(), std::vector<int>{Msg::CutOnFirstPoint});
    EXPECT_EQ(gui.project().ProjectCount(), 1);

    gui.Click(gui.view(), gui.ViewPixel(40, 50));
    ASSERT_EQ(gui.project().ProjectCount(), 2);
    EXPECT_EQ(gui.project().ProjectSequences[0].PointCount(), 4);
    EXPECT_EQ(gui.project().ProjectSequences[1].PointCount(), 7);
    EXPECT_FLOAT_EQ(gui.project().ProjectSequences[1].Points[0].X, 40.0f);
}

TEST(EditorTools, TheEntryPointOfAClosedSquare) {
    EditorGui gui;
    gui.Place({Square(20, 20, 20)});
    gui.click("optOutils_6");
    gui.Click(gui.view(), gui.ViewPixel(40, 40));
    const Sequence& s = gui.project().ProjectSequences[0];
    ASSERT_EQ(s.PointCount(), 5);
    const float expected[5][2] = {{40, 40}, {20, 40}, {20, 20}, {40, 20}, {40, 40}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(s.Points[static_cast<size_t>(k)].X, expected[k][0]) << k;
        EXPECT_FLOAT_EQ(s.Points[static_cast<size_t>(k)].Y, expected[k][1]) << k;
    }
}

TEST(EditorTools, MeasuringBetweenTwoBlockCorners) {
    EditorGui gui;
    gui.click("optOutils_4");
    gui.Click(gui.view(), gui.ViewPixel(2, 0));
    gui.Click(gui.view(), gui.ViewPixel(242, 0));
    auto* measure = gui.find<QLabel>("lblMesure");
    EXPECT_TRUE(measure->isVisible());
    EXPECT_EQ(measure->text(), "240.0");
    EXPECT_EQ(gui.find<QLabel>("lblMetre")->text(), QString::fromUtf8("Suivant X : 240.0 mm - Suivant Y : 0.0 mm"));
    // The measure belongs to the project view: the cut view that takes its place does not show it.
    gui.window().Tabs()->setCurrentIndex(1);
    EXPECT_FALSE(measure->isVisible());
    EXPECT_FALSE(gui.window().CutSurface()->isAncestorOf(measure));
    gui.window().Tabs()->setCurrentIndex(0);
    gui.click("optOutils_0");
    EXPECT_FALSE(measure->isVisible());
}

TEST(EditorTools, ReversingRunsAndTheDeleteKey) {
    EditorGui gui;
    std::vector<Sequence> profiles;
    for (int k = 1; k <= 6; ++k) profiles.push_back(Profile({{20.0f * k, 50.0f}, {20.0f * k + 10, 60.0f}}));
    gui.Place(profiles);
    for (size_t k : {1u, 2u, 3u, 5u}) ClickProfile(gui, k, Qt::ControlModifier);
    ASSERT_EQ(gui.project().SelectedCount, 4);
    gui.click("cmdInverser");
    const float firstX[6] = {20, 80, 60, 40, 100, 120};  // the old left end of each, in the new order
    for (size_t k = 0; k < 6; ++k) {
        const Sequence& s = gui.project().ProjectSequences[k];
        EXPECT_FLOAT_EQ(s.MinX, firstX[k]) << k;
        // Profiles 2, 3, 4 and 6 now run from right to left.
        EXPECT_EQ(s.Points.front().X > s.Points.back().X, k != 0 && k != 4) << k;
    }

    // In a text box the Delete key edits the text.
    gui.find<QLineEdit>("txtBloc_0")->setFocus();
    QApplication::processEvents();
    gui.Key(Qt::Key_Delete);
    EXPECT_EQ(gui.project().ProjectCount(), 6);
    gui.view()->setFocus();
    QApplication::processEvents();
    gui.Key(Qt::Key_Delete);
    EXPECT_EQ(gui.project().ProjectCount(), 2);

    // Deleting everything shows the whole travel again and can be undone.
    gui.Drag(gui.view(), gui.ViewPixel(5, 5), gui.view(), gui.ViewPixel(200, 100));
    ASSERT_EQ(gui.project().SelectedCount, 2);
    gui.click("cmdPoubelle");
    EXPECT_EQ(gui.project().ProjectCount(), 0);
    EXPECT_FALSE(gui.find<QLineEdit>("txtMesures_0")->isEnabled());
    gui.click("cmdUndo_0");
    EXPECT_EQ(gui.project().ProjectCount(), 2);
}

TEST(EditorTools, UndoKeepsTwentyStatesAndTheKeysFollowTheButtons) {
    EditorGui gui;
    gui.Place({Square(20, 20, 20)});
    for (int k = 0; k < 25; ++k) gui.click("cmdInverser");
    EXPECT_EQ(gui.model().GetHistory().Count(), 20);
    auto* undo = gui.find<QAbstractButton>("cmdUndo_0");
    auto* redo = gui.find<QAbstractButton>("cmdUndo_1");
    for (int k = 0; k < 10; ++k) gui.click("cmdUndo_0");
    for (int k = 0; k < 9; ++k) gui.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(gui.model().GetHistory().Index(), 1);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    gui.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(gui.model().GetHistory().Index(), 1);

    gui.Key(Qt::Key_Y, Qt::ControlModifier);
    gui.Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(gui.model().GetHistory().Index(), 3);
    // A new change drops what could have been redone.
    gui.click("cmdInverser");
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(gui.model().GetHistory().Count(), 4);
    gui.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(gui.model().GetHistory().Index(), 4);
}

// A stretch typed in the strip that takes the profile out of the travel asks
// first: No leaves it and the boxes as they were, Yes stretches.
TEST(EditorTools, ATypedStretchOutOfTheTravelAsksFirst) {
    EditorGui gui;
    gui.Place({Square(100, 100, 20)});
    gui.click("optOutils_2");
    ClickProfile(gui, 0);
    ASSERT_EQ(gui.project().SelectedCount, 1);
    const Sequence& s = gui.project().ProjectSequences[0];

    gui.gui.person.Shown.clear();
    gui.gui.person.Answers.push_back(MessageAnswer::No);
    gui.Type("txtMesures_0", "100000");
    EXPECT_EQ(gui.gui.person.Numbers(), std::vector<int>{Msg::StretchLeavesTravel});
    EXPECT_EQ(gui.gui.person.Shown.back().Buttons, MessageButtons::YesNo);
    EXPECT_FLOAT_EQ(s.MinX, 100.0f);
    EXPECT_FLOAT_EQ(s.MaxX, 120.0f);
    EXPECT_EQ(gui.find<QLineEdit>("txtMesures_0")->text(), "100.0");

    gui.gui.person.Shown.clear();
    gui.gui.person.Answers.push_back(MessageAnswer::Yes);
    gui.Type("txtMesures_0", "2000");
    EXPECT_EQ(gui.gui.person.Numbers(), std::vector<int>{Msg::StretchLeavesTravel});
    EXPECT_FLOAT_EQ(s.MinX, -90.0f);
    EXPECT_FLOAT_EQ(s.MaxX, 310.0f);
    EXPECT_EQ(gui.find<QLineEdit>("txtMesures_0")->text(), "2000.0");

    // Inside the travel: no question.
    gui.gui.person.Shown.clear();
    gui.Type("txtMesures_0", "100");
    EXPECT_TRUE(gui.gui.person.Shown.empty());
    EXPECT_FLOAT_EQ(s.MinX, 100.0f);
}


// Ctrl+Z and Ctrl+Y undo and redo the drawing even with a number box in
// focus; only while a box is being typed in do they act on its text.
TEST(EditorTools, TheDrawingsUndoWorksWhereverTheFocusIsButInABoxBeingTyped) {
    EditorGui gui;
    gui.Place({Square(20, 20, 20)});
    gui.click("cmdInverser");
    const int index = gui.model().GetHistory().Index();
    auto* height = gui.find<QLineEdit>("txtBloc_0");
    height->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(height->hasFocus());
    QTest::keyClick(height, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(gui.model().GetHistory().Index(), index - 1);
    QTest::keyClick(height, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(gui.model().GetHistory().Index(), index);
    // Typed in: the keys undo the typing, not the drawing.
    const QString shown = height->text();
    QTest::keyClick(height, Qt::Key_End);
    QTest::keyClick(height, Qt::Key_5);
    ASSERT_NE(height->text(), shown);
    QTest::keyClick(height, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(height->text(), shown);
    EXPECT_EQ(gui.model().GetHistory().Index(), index);
}

} // namespace
} // namespace plz
