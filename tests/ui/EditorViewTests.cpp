// The project view's zoom and options on the real window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "EditorTestsSupport.h"
#include "core/Messages.h"

namespace plz {
namespace {

using test::EditorGui;
using test::Profile;

// The window is read in millimetres with Y upwards: Top is its highest Y and Top - Height its
// lowest, so the four bounds check that the travel and its margins lie inside it. The 1e-3 absorbs
// rounding.
TEST(EditorView, StartsOnTheWholeTravelAndFollowsResizes) {
    EditorGui gui;
    const ViewWindow& w = gui.model().View().Window;
    // The travel 0..304 x 0..266 with its 10 mm margins fits the view.
    EXPECT_LE(w.Left, -10.0 + 1e-3);
    EXPECT_GE(w.Left + w.Width, 314.0 - 1e-3);
    EXPECT_GE(w.Top, 276.0 - 1e-3);
    EXPECT_LE(w.Top - w.Height, -10.0 + 1e-3);
    // With margins the travel measures 304 + 20 = 324 by 266 + 20 = 286. Only one of the two has
    // to match exactly, because the other side grows until the window has the shape of the view.
    EXPECT_TRUE(std::abs(w.Width - 324.0) < 1e-3 || std::abs(w.Height - 286.0) < 1e-3);
    EXPECT_EQ(gui.model().GetHistory().Count(), 1);

    gui.window().resize(gui.window().width() + 200, gui.window().height() + 100);
    QApplication::processEvents();
    const ViewWindow& after = gui.model().View().Window;
    EXPECT_TRUE(std::abs(after.Width - 324.0) < 1e-3 || std::abs(after.Height - 286.0) < 1e-3);
    // Equal width to height ratios in millimetres and in pixels mean one scale for both axes, so
    // shapes are not distorted after the resize.
    EXPECT_NEAR(after.Width / after.Height, static_cast<double>(gui.view()->width()) / gui.view()->height(), 1e-6);
    // The single history entry is the one present at the start; fitting the view again must not
    // add another.
    EXPECT_EQ(gui.model().GetHistory().Count(), 1);
}

// Whatever the window's height the preview stands at the top, the project
// view right below it down to the entry strip: no band is left between them.
TEST(EditorView, ThePreviewAndTheProjectViewShareTheHeightWithoutABand) {
    // The first case expects 571 / 2 = 285 by integer division. From 720 upwards the preview stays
    // at 321, so extra height goes to the project view.
    const struct {
        int height;
        int preview;  // the preview's height
    } cases[] = {{600, (600 - 26 - 3) / 2}, {720, 321}, {1000, 321}, {1400, 321}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        EditorGui gui;
        gui.window().resize(1024, c.height);
        QApplication::processEvents();
        QWidget* preview = gui.preview();
        QWidget* view = gui.view();
        QWidget* strip = gui.find<QWidget>("pctBandeauSaisie");
        // Positions are mapped to the main window because y() is relative to each widget's own
        // parent and could not be compared between them.
        auto top = [&](QWidget* w) { return w->mapTo(&gui.window(), QPoint(0, 0)).y(); };
        EXPECT_EQ(preview->height(), c.preview);
        EXPECT_LE(preview->y(), 4) << "the preview stands at the top of its side";
        // Together with the next check this holds the gap between 0 and 4 pixels: no band, and no
        // overlap either.
        EXPECT_LE(top(view) - (top(preview) + preview->height()), 4);
        EXPECT_GE(top(view), top(preview) + preview->height());
        EXPECT_LE(top(strip) - (top(view) + view->height()), 4);
    }
}

TEST(EditorView, RightClickThenWheelAndArrowsZoomAboutThePoint) {
    EditorGui gui;
    auto* slider = gui.find<QSlider>("sliderZoom");
    // Before any right-click the zoom is about the origin.
    const double width0 = gui.model().View().Window.Width;
    gui.Wheel(gui.view(), QPointF(50, 50), 1);
    // One notch keeps 0.9 of the width. Centred on X = 0, the left edge is then half of that to
    // the left: -0.45 of the old width. The pointer's place at pixel 50, 50 plays no part.
    EXPECT_NEAR(gui.model().View().Window.Width, width0 * 0.9, 1e-6);
    EXPECT_NEAR(gui.model().View().Window.Left, -width0 * 0.45, 1e-6);

    gui.Press(gui.view(), gui.ViewPixel(100, 120), Qt::RightButton);
    gui.Release(gui.view(), gui.ViewPixel(100, 120), Qt::RightButton);
    EXPECT_EQ(gui.model().View().ZoomCentreX, 100);
    EXPECT_EQ(gui.model().View().ZoomCentreY, 120);
    EXPECT_TRUE(slider->hasFocus());
    const double width1 = gui.model().View().Window.Width;
    // Two notches multiply: 0.9 x 0.9 = 0.81. The window's middle must now be the point that was
    // right-clicked, not the pointer.
    gui.Wheel(gui.view(), QPointF(50, 50), 2);
    const ViewWindow& w = gui.model().View().Window;
    EXPECT_NEAR(w.Width, width1 * 0.81, 1e-6);
    EXPECT_NEAR(w.Left + w.Width / 2, 100.0, 1e-6);
    EXPECT_NEAR(w.Top - w.Height / 2, 120.0, 1e-6);

    // The arrow keys step the slider, which returns to rest.
    QTest::keyClick(slider, Qt::Key_Down);
    EXPECT_NEAR(gui.model().View().Window.Width, width1 * 0.81 * 1.1, 1e-6);
    QTest::keyClick(slider, Qt::Key_Up);
    // Down widens by 1.1 and Up narrows by 0.9, so the pair does not cancel out: 1.1 x 0.9 = 0.99
    // of the width before.
    EXPECT_NEAR(gui.model().View().Window.Width, width1 * 0.81 * 1.1 * 0.9, 1e-6);
    EXPECT_EQ(slider->value(), 0);
    // Zooming saves no undo entry.
    EXPECT_EQ(gui.model().GetHistory().Count(), 1);
}

TEST(EditorView, OptionsEnlargeAndZoomHelp) {
    EditorGui gui;
    gui.Place({Profile({{-20, 10}, {40, 30}})});
    // A profile outside the travel widens the automatic view.
    gui.find<QCheckBox>("chkZoomProjet")->click();
    // The second click puts the box back in its starting state. The view must then reach the
    // margin beyond the profile's left end: -20 - 10 = -30.
    gui.find<QCheckBox>("chkZoomProjet")->click();
    EXPECT_LE(gui.model().View().Window.Left, -30.0 + 1e-3);

    gui.find<QCheckBox>("chkZoomProjet")->click();
    const ViewWindow& block = gui.model().View().Window;
    // As with the travel, only one side fits exactly and the other follows the shape of the view.
    EXPECT_TRUE(std::abs(block.Width - 260.0) < 1e-3 || std::abs(block.Height - 230.0) < 1e-3);

    gui.click("optOutils_4");
    EXPECT_TRUE(gui.find<QCheckBox>("chkVoirPoints")->isChecked());
    gui.click("optOutils_0");
    EXPECT_FALSE(gui.find<QCheckBox>("chkVoirPoints")->isChecked());
    gui.find<QCheckBox>("chkCouleurProfils")->click();
    EXPECT_TRUE(gui.model().View().AlternateColours);

    gui.click("cmdAgrandirRetrecir");
    QApplication::processEvents();
    EXPECT_TRUE(gui.window().EnlargedView());
    EXPECT_FALSE(gui.preview()->isVisible());
    EXPECT_FALSE(gui.find<QWidget>("cmdMiroirFichierSource")->isVisible());
    gui.click("cmdAgrandirRetrecir");
    QApplication::processEvents();
    EXPECT_TRUE(gui.preview()->isVisible());
    EXPECT_TRUE(gui.find<QWidget>("cmdMiroirFichierSource")->isVisible());
    // One entry from the start and one from placing the profile: the zoom options, the tool
    // changes and the enlarging add none.
    EXPECT_EQ(gui.model().GetHistory().Count(), 2);

    QTest::mouseClick(gui.find<QLabel>("pctZoomInfo"), Qt::LeftButton);
    EXPECT_EQ(gui.gui.person.Numbers(), std::vector<int>{Msg::ZoomHelp});
    EXPECT_EQ(gui.gui.person.Shown.back().Icon, MessageIcon::Information);
}

TEST(EditorView, EmptyProjectPressShowsTheWarningUntilThePointerMoves) {
    EditorGui gui;
    auto* warning = gui.find<QLabel>("lblAvertissementTransf");
    gui.Press(gui.view(), gui.ViewPixel(100, 100));
    gui.Release(gui.view(), gui.ViewPixel(100, 100));
    // The warning outlasts the release of the button; only pointer movement takes it away.
    EXPECT_TRUE(warning->isVisible());
    EXPECT_TRUE(warning->text().startsWith(QString::fromUtf8(" Pas de contour transféré")));
    // Both moves are measured from the pressed pixel. Five pixels straight down keep the warning,
    // while five right and five down hide it.
    gui.Move(gui.view(), gui.ViewPixel(100, 100) + QPointF(0, 5));
    EXPECT_TRUE(warning->isVisible());
    gui.Move(gui.view(), gui.ViewPixel(100, 100) + QPointF(5, 5));
    EXPECT_FALSE(warning->isVisible());
}

} // namespace
} // namespace plz
