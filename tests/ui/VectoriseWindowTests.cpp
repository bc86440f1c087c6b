// GUI tests of the vectorisation window: opening from the main window,
// loading and pasting pictures, the fitted display, the selection and crop,
// the black-and-white preview, vectorising, saving as DXF and the hand-over
// of the outlines to the source preview when the window closes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>

#include "GuiTestSupport.h"
#include "core/Messages.h"
#include "library/ProfileFiles.h"
#include "ui/VectorisePart.h"
#include "ui/VectoriseWindow.h"

namespace plz {
namespace {

namespace fs = std::filesystem;

std::string ImageFile(const std::string& name) { return test::DataFile("images/" + name); }

// A white picture with black rectangles.
QImage Picture(int width, int height, std::initializer_list<QRect> black = {}) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // QRect::right() and bottom() name the last pixel inside the rectangle, left + width - 1, so
    // the inclusive loops paint exactly width x height pixels: QRect(5, 5, 10, 10) blackens
    // columns and rows 5 to 14.
    for (const QRect& r : black)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

// The main window with recorders around it. Run() replaces the part's RunWindow hook, so a click
// on the real button hands the vectorisation window to the test's script instead of waiting for a
// user. File requests are answered from Answers and logged in Requests, messages collect in
// gui.person.Shown, and the two counters follow the main window's signals.
struct VectoriseGui {
    VectoriseGui() {
        gui.Open();
        window().resize(1280, 800);
        window().show();
        (void)QTest::qWaitForWindowExposed(&window());
        QApplication::processEvents();
        part = window().findChild<ui::VectorisePart*>();
        // Connected after the main window is up and its events are processed, so signals sent
        // while it opens are not counted and both counters start at 0 for the script.
        QObject::connect(&window(), &ui::MainWindow::PreviewChanged, [this] { ++previewChanges; });
        QObject::connect(&window(), &ui::MainWindow::LibraryFilesChanged, [this] { ++libraryChanges; });
        // Drops messages from the opening, so that Texts() reports only what the test itself
        // provoked.
        gui.person.Shown.clear();
    }

    // Opens the window with the main window's button and runs script on it,
    // the window shown; the script closes it (or not).
    void Run(const std::function<void(ui::VectoriseWindow&)>& script) {
        // ASSERT_ leaves only Run(), not the test that called it: without the part the script
        // never runs, but the checks after Run() still do.
        ASSERT_NE(part, nullptr);
        part->RunWindow = [this, script](ui::VectoriseWindow& vectorise) {
            // Each request takes the next answer in order, so a test must queue its answers in the
            // order of its clicks. An empty queue gives a null QString, which is also what a test
            // queues to cancel a dialog.
            vectorise.AskFile = [this](QWidget*, const ui::PictureFileRequest& request) {
                Requests.push_back(request);
                if (Answers.empty()) return QString();
                const QString answer = Answers.front();
                Answers.pop_front();
                return answer;
            };
            // The window has to be visible before the script starts: isVisible() on a child widget
            // is false as long as its window is hidden.
            vectorise.show();
            (void)QTest::qWaitForWindowExposed(&vectorise);
            QApplication::processEvents();
            script(vectorise);
        };
        // The script runs inside this click. The tests read the locals their scripts filled as
        // soon as Run() returns, so a RunWindow that returned early would break them.
        gui.Find<QAbstractButton>("cmdImporterImage")->click();
    }

    ui::MainWindow& window() { return *gui.window; }
    // Gives one string per message: "#" and the number for a numbered one, the text itself when
    // the number is 0. Comparing the whole vector also checks that no further message appeared.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const MessageRequest& box : gui.person.Shown) out.push_back(box.Number ? "#" + std::to_string(box.Number) : box.Text);
        return out;
    }

    test::GuiFixture gui;
    // Found in the main window's object tree, which owns it; it is not to be deleted here.
    ui::VectorisePart* part = nullptr;
    std::deque<QString> Answers;
    std::vector<ui::PictureFileRequest> Requests;
    int previewChanges = 0;
    int libraryChanges = 0;
};

// Finds a control by its object name. ASSERT_ cannot be used in a function that returns a value,
// so a wrong name is recorded as a failure, with the name, and null comes back.
template <class T>
T* Control(ui::VectoriseWindow& w, const char* name) {
    T* control = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}
// findChild also matches subclasses, so asking for QAbstractButton finds push buttons, option
// buttons and check boxes alike.
QAbstractButton* ButtonOf(ui::VectoriseWindow& w, const char* name) { return Control<QAbstractButton>(w, name); }
QWidget* Area(ui::VectoriseWindow& w, const char* name) { return Control<QWidget>(w, name); }
QString LabelOf(ui::VectoriseWindow& w) { return Control<QLabel>(w, "lblCouleur")->text(); }

// Positions are in the area's own coordinates; they equal picture pixels only while the picture is
// shown unscaled. The stop halfway gives the area a move before the final one, as in a drag by
// hand.
void Drag(QWidget* area, QPoint from, QPoint to) {
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(area, (from + to) / 2);
    QTest::mouseMove(area, to);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, to);
}

TEST(VectoriseWindow, OpensWithOnlyTheLoadButtonsAndClosingLeavesThePreview) {
    VectoriseGui v;
    // Two empty sequences serve as markers: if closing replaced or cleared the preview, the count
    // at the end would no longer be 2.
    v.window().App().PreviewSequences.resize(2);
    bool ran = false;
    v.Run([&](ui::VectoriseWindow& w) {
        // Proves that the button opened the window. Without it, a script that never ran would let
        // the test pass with nothing checked.
        ran = true;
        EXPECT_EQ(w.objectName(), "frmImpConv");
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Vectoriser une image"));
        EXPECT_TRUE(w.isModal());
        EXPECT_EQ(ButtonOf(w, "cmdImporterImage_0")->toolTip(), "Importer...");
        EXPECT_EQ(ButtonOf(w, "optInterieur_1")->toolTip(), QString::fromUtf8("Conserver les tracés intérieurs"));
        EXPECT_EQ(ButtonOf(w, "cmdQuitterImpConv")->text(), "OK");
        for (const char* name : {"cmdImporterImage_0", "cmdImporterImage_1", "cmdQuitterImpConv"})
            EXPECT_TRUE(ButtonOf(w, name)->isEnabled()) << name;
        for (const char* name : {"cmdRecadrerLaSelection", "optApercu_0", "optApercu_1", "optInterieur_0",
                                 "optInterieur_1", "chkVoirPointsVecto", "cmdContoursLissageTransfert", "cmdSauverVecto"})
            EXPECT_FALSE(ButtonOf(w, name)->isEnabled()) << name;
        // optApercu_1 is the colour view and optApercu_0 the black-and-white one; optInterieur_0
        // drops inner outlines and optInterieur_1 keeps them.
        EXPECT_TRUE(ButtonOf(w, "optApercu_1")->isChecked());
        EXPECT_TRUE(ButtonOf(w, "optInterieur_0")->isChecked());
        EXPECT_TRUE(ButtonOf(w, "chkVoirPointsVecto")->isChecked());
        EXPECT_EQ(Control<QSlider>(w, "hscSensibilite")->value(), 100);
        EXPECT_EQ(Control<QLabel>(w, "lblSensibilite")->text(), "100");
        EXPECT_EQ(Control<QSlider>(w, "hscLissageVecto")->value(), 10);
        EXPECT_EQ(Control<QLabel>(w, "lblLissageVecto")->text(), "10");
        EXPECT_TRUE(LabelOf(w).isEmpty());
        EXPECT_FALSE(Area(w, "pbConvertir")->isVisible());
        // The room for the picture follows the window's size.
        EXPECT_EQ(w.DisplayRoom().height(), w.height() - 26);
        // Growing the window by 40 x 30 must grow the room by exactly as much, so the space kept
        // for everything else stays constant.
        const QSize before = w.DisplayRoom();
        w.resize(w.width() + 40, w.height() + 30);
        EXPECT_EQ(w.DisplayRoom(), before + QSize(40, 30));

        // A picture loaded but never vectorised: closing hands nothing over.
        w.LoadPicture(Picture(40, 30, {QRect(5, 5, 10, 10)}));
        ButtonOf(w, "cmdQuitterImpConv")->click();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(v.window().App().PreviewSequences.size(), 2u);
    EXPECT_EQ(v.previewChanges, 0);
}

// The whole road: a picture file, the preview, the outlines, the DXF read back,
// and the preview holding the outlines in millimetres after closing.
TEST(VectoriseWindow, LoadPreviewVectoriseSaveAndHandOver) {
    VectoriseGui v;
    const std::string dxf = v.gui.folder.Path() + "/Bibliotheque/Mes Decoupes/suits.dxf";
    // The folder has to exist before the save, since a path in a missing folder is refused with a
    // message.
    fs::create_directories(v.gui.folder.Path() + "/Bibliotheque/Mes Decoupes");
    std::vector<Sequence> outlines;
    // The first answer goes to the load button, the second to the save button.
    v.Answers = {QString::fromStdString(ImageFile("card_suits.png")), QString::fromStdString(dxf)};
    v.Run([&](ui::VectoriseWindow& w) {
        ButtonOf(w, "cmdImporterImage_0")->click();
        ASSERT_FALSE(w.LoadedPicture().isNull());
        EXPECT_EQ(w.LoadedPicture().size(), QSize(200, 200));
        EXPECT_TRUE(Area(w, "pctCouleurRedim")->isVisible());
        EXPECT_EQ(LabelOf(w), QString::fromUtf8("Image couleur ou niveaux de gris"));
        EXPECT_TRUE(ButtonOf(w, "optApercu_0")->isEnabled());
        // The buttons open step by step: vectorising needs the black-and-white preview on screen,
        // saving needs outlines.
        EXPECT_FALSE(ButtonOf(w, "cmdContoursLissageTransfert")->isEnabled());

        ButtonOf(w, "optApercu_0")->click();
        EXPECT_TRUE(Area(w, "pctNoirBlancRedim")->isVisible());
        EXPECT_FALSE(Area(w, "pctCouleurRedim")->isVisible());
        EXPECT_EQ(LabelOf(w), "Image noir et blanc");
        // The option of the view on screen is disabled and the other one enabled, so a click
        // always means a change of view.
        EXPECT_FALSE(ButtonOf(w, "optApercu_0")->isEnabled());
        EXPECT_TRUE(ButtonOf(w, "optApercu_1")->isEnabled());
        for (const char* name : {"optInterieur_0", "optInterieur_1", "chkVoirPointsVecto", "cmdContoursLissageTransfert"})
            EXPECT_TRUE(ButtonOf(w, name)->isEnabled()) << name;
        EXPECT_FALSE(ButtonOf(w, "cmdSauverVecto")->isEnabled());

        ButtonOf(w, "cmdContoursLissageTransfert")->click();
        ASSERT_GT(w.Work().VectorOutlineCount(), 0);
        // Fresh outlines are still in picture pixels; the save further down converts them.
        EXPECT_FALSE(w.Work().OutlinesInMillimetres);
        EXPECT_TRUE(Area(w, "pctVisuVecto")->isVisible());
        EXPECT_FALSE(Area(w, "pctNoirBlancRedim")->isVisible());
        EXPECT_EQ(LabelOf(w), QString::fromUtf8("Contours vectorisés"));
        EXPECT_TRUE(ButtonOf(w, "cmdSauverVecto")->isEnabled());
        // The view draws black outlines on white.
        const QImage view = w.findChild<ui::PictureArea*>("pctVisuVecto")->Image();
        ASSERT_FALSE(view.isNull());
        bool black = false;
        // Both loop conditions test black, so the scan ends at the first black pixel and later
        // pixels cannot overwrite the result.
        for (int y = 0; y < view.height() && !black; ++y)
            for (int x = 0; x < view.width() && !black; ++x) black = view.pixel(x, y) == qRgb(0, 0, 0);
        EXPECT_TRUE(black);

        ButtonOf(w, "cmdSauverVecto")->click();
        // Saving scales the outlines in place and sets this flag, which keeps a later scaling from
        // multiplying the coordinates a second time.
        EXPECT_TRUE(w.Work().OutlinesInMillimetres);
        // Copied after the save, when the coordinates are already millimetres and can be compared
        // with the file, and before the window closes.
        outlines = w.Work().VectorOutlines;
        ButtonOf(w, "cmdQuitterImpConv")->click();
    });
    // An ASSERT_ that fails in the script ends only the script. The vector is then still empty,
    // and this check stops the test before front() is called on it.
    ASSERT_FALSE(outlines.empty());
    ASSERT_EQ(v.Requests.size(), 2u);
    EXPECT_FALSE(v.Requests[0].Save);
    EXPECT_TRUE(v.Requests[1].Save);
    EXPECT_EQ(v.Requests[1].Title, "Enregistrer");
    EXPECT_EQ(v.Requests[1].Filters, QStringList{QString::fromUtf8("Contours vectorisés (*.dxf)")});
    EXPECT_TRUE(v.gui.person.Shown.empty());

    // The DXF holds every outline, one polyline each, in millimetres.
    std::vector<ExchangePoint> read;
    ASSERT_EQ(LireFichier(read, dxf), ReadSucceeded);
    size_t points = 0;
    for (const Sequence& s : outlines) points += s.Points.size();
    // Equal totals show that no point was lost, merged or added on the way through the file.
    EXPECT_EQ(read.size(), points);
    // The points of one polyline share a two-character tag, so the count is one plus the number of
    // places where the tag changes: "1 ", "1 ", "2 " makes two. Only neighbours are compared, so a
    // tag that comes back later does no harm.
    size_t polylines = read.empty() ? 0 : 1;
    for (size_t k = 1; k < read.size(); ++k)
        if (read[k].Tag[0] != read[k - 1].Tag[0] || read[k].Tag[1] != read[k - 1].Tag[1]) ++polylines;
    EXPECT_EQ(polylines, outlines.size());
    ASSERT_FALSE(read.empty());
    // The tolerance leaves room for rounding when the coordinates are written and read back.
    EXPECT_NEAR(read.front().X, outlines.front().Points.front().X, 1e-3);
    EXPECT_NEAR(read.front().Y, outlines.front().Points.front().Y, 1e-3);
    // The setting keeps the folder of the last file, with its closing slash and without the file
    // name.
    EXPECT_EQ(v.window().Settings().ReadSetting("Fichiers", "DernierRepertoire", ""),
              v.gui.folder.Path() + "/Bibliotheque/Mes Decoupes/");
    EXPECT_EQ(v.libraryChanges, 1);

    // The preview holds the outlines, fitted to the travel less 14 mm.
    const AppState& app = v.window().App();
    ASSERT_EQ(app.PreviewSequences.size(), outlines.size());
    // The limits start inverted, so the first sequence replaces all four. They are built from the
    // stored bounds, not from the points, so bounds left unscaled would show up here as well.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Sequence& s : app.PreviewSequences) {
        EXPECT_EQ(s.Selected, 0);
        minX = std::min(minX, s.MinX), maxX = std::max(maxX, s.MaxX);
        minY = std::min(minY, s.MinY), maxY = std::max(maxY, s.MaxY);
    }
    const MachineType& type = v.window().Machine().Type;
    // One factor serves both axes to keep the proportions, so as a rule only one side reaches the
    // travel less 14 while the other stays shorter. With a travel of 304 x 266, a drawing of 200 x
    // 100 becomes 290 x 145. Which side it is depends on the picture and the machine, hence the
    // "or".
    const bool byHeight = std::abs((maxY - minY) - (type.TravelY - 14.0f)) < 0.01f;
    const bool byWidth = std::abs((maxX - minX) - (type.TravelX - 14.0f)) < 0.01f;
    EXPECT_TRUE(byHeight || byWidth) << maxX - minX << " x " << maxY - minY;
    EXPECT_LE(maxX - minX, type.TravelX - 14.0f + 0.01f);
    EXPECT_LE(maxY - minY, type.TravelY - 14.0f + 0.01f);
    EXPECT_EQ(app.SourceScale, 1.0f);
    // One signal for the whole hand-over; the save before it must not send one.
    EXPECT_EQ(v.previewChanges, 1);
}

TEST(VectoriseWindow, PicturesOfEveryKindLoadAndBadOnesChangeNothing) {
    VectoriseGui v;
    const std::string broken = v.gui.folder.Path() + "/broken.png";
    // The PNG signature followed by plain text: the file can be recognised as PNG but holds no
    // picture to decode.
    test::WriteBytes(broken, "\x89PNG\r\n\x1a\n not really");
    // One answer for each of the four clicks on the load button: the BMP, the JPEG, a cancelled
    // dialog and the broken file.
    v.Answers = {QString::fromStdString(ImageFile("three_lines.bmp")), QString::fromStdString(ImageFile("K1_drawing.jpg")),
                 QString(), QString::fromStdString(broken)};
    v.Run([&](ui::VectoriseWindow& w) {
        ButtonOf(w, "cmdImporterImage_0")->click();  // 8-bit palette BMP
        EXPECT_EQ(w.LoadedPicture().size(), QSize(690, 870));
        ButtonOf(w, "cmdImporterImage_0")->click();  // JPEG
        ASSERT_FALSE(w.LoadedPicture().isNull());
        // Kept to compare the content later; the size alone would not reveal a picture replaced by
        // another of equal size.
        const QImage jpeg = w.LoadedPicture();
        ButtonOf(w, "optApercu_0")->click();
        ButtonOf(w, "cmdContoursLissageTransfert")->click();
        const int outlines = w.Work().VectorOutlineCount();
        EXPECT_GT(outlines, 0);
        // Cancelling the dialog and a broken file both keep picture and outlines.
        ButtonOf(w, "cmdImporterImage_0")->click();
        ButtonOf(w, "cmdImporterImage_0")->click();
        EXPECT_EQ(w.LoadedPicture(), jpeg);
        EXPECT_EQ(w.Work().VectorOutlineCount(), outlines);
        w.reject();
    });
    // A single message for two failed loads: the broken file is reported, the cancelled dialog
    // stays silent.
    EXPECT_EQ(v.Texts(), std::vector<std::string>{"Impossible d'afficher l'image"});
    EXPECT_EQ(v.previewChanges, 1);  // the outlines went to the preview on closing
}

TEST(VectoriseWindow, PasteTakesTheClipboardPicture) {
    VectoriseGui v;
    v.Run([&](ui::VectoriseWindow& w) {
        // Setting text replaces whatever the clipboard held, so no picture from an earlier test
        // can be pasted by mistake.
        QApplication::clipboard()->setText("no picture here");
        ButtonOf(w, "cmdImporterImage_1")->click();
        EXPECT_TRUE(w.LoadedPicture().isNull());

        QApplication::clipboard()->setImage(Picture(64, 48, {QRect(10, 10, 20, 20)}));
        ButtonOf(w, "cmdImporterImage_1")->click();
        EXPECT_EQ(w.LoadedPicture().size(), QSize(64, 48));

        // Ctrl+V anywhere in the window pastes too.
        QApplication::clipboard()->setImage(Picture(30, 20));
        // Qt matches window shortcuts only in the active window. The key then goes to the window
        // itself rather than to one of its controls.
        w.activateWindow();
        QTest::keyClick(&w, Qt::Key_V, Qt::ControlModifier);
        // The size differs from the 64 x 48 of the first paste, so a shortcut that did nothing
        // would be noticed.
        EXPECT_EQ(w.LoadedPicture().size(), QSize(30, 20));
        w.reject();
    });
    EXPECT_EQ(v.Texts(), std::vector<std::string>{"Le presse-papier ne contient pas d'image compatible."});
}

TEST(VectoriseWindow, DisplayIsThePictureFittedIntoTheRoom) {
    VectoriseGui v;
    v.Run([&](ui::VectoriseWindow& w) {
        const QSize room = w.DisplayRoom();
        // Makes sure that the 100-pixel-wide picture below is narrower than the room, so that it
        // has to appear unscaled.
        ASSERT_GT(room.width(), 200);
        auto* colour = w.findChild<ui::PictureArea*>("pctCouleurRedim");

        w.LoadPicture(Picture(100, 60));
        EXPECT_EQ(colour->Image().size(), QSize(100, 60));

        // Twice as wide as the room: the width fills it, the height follows.
        w.LoadPicture(Picture(room.width() * 2, room.width()));
        // In a room 1000 wide, the 2000 x 1000 picture appears as 1000 x 500. This holds while the
        // room is at least half as high as it is wide; in a flatter one the height would decide.
        EXPECT_EQ(colour->Image().width(), room.width());
        EXPECT_EQ(colour->Image().height(), room.width() / 2);
        w.reject();
    });
}

TEST(VectoriseWindow, SelectionCropsThePictureAtItsOwnResolution) {
    VectoriseGui v;
    v.Run([&](ui::VectoriseWindow& w) {
        // Unscaled: display pixels are picture pixels.
        w.LoadPicture(Picture(200, 100, {QRect(20, 20, 10, 10)}));
        QWidget* area = Area(w, "pctCouleurRedim");
        auto* crop = ButtonOf(w, "cmdRecadrerLaSelection");
        EXPECT_FALSE(crop->isEnabled());

        // Two pixels is not a selection.
        Drag(area, QPoint(50, 50), QPoint(52, 60));
        // The drag is 2 pixels wide but 10 high: one side that is too short is enough to refuse
        // the selection.
        EXPECT_FALSE(w.SelectionValid());
        EXPECT_FALSE(crop->isEnabled());

        // Dragged up and left of the anchor: the rectangle spans both.
        Drag(area, QPoint(60, 50), QPoint(10, 15));
        EXPECT_TRUE(w.SelectionValid());
        EXPECT_TRUE(crop->isEnabled());
        EXPECT_EQ(w.SelectionRectangle(), QRect(QPoint(10, 15), QPoint(60, 50)));

        crop->click();
        EXPECT_TRUE(w.Cropped());
        EXPECT_FALSE(w.SelectionValid());
        EXPECT_FALSE(crop->isEnabled());
        // QRect built from two corners counts both of them and is 51 x 36 here, while the crop
        // takes the difference of the corners: 60 - 10 = 50 by 50 - 15 = 35.
        ASSERT_EQ(w.CroppedPicture().size(), QSize(50, 35));
        EXPECT_EQ(w.CroppedPicture().pixel(10, 5), qRgb(0, 0, 0));   // picture (20, 20)
        // The crop starts at (10, 15), so (9, 5) is picture pixel (19, 20), the last white one
        // before the rectangle. Together with the black pixel beside it, this catches a crop
        // shifted by one column.
        EXPECT_EQ(w.CroppedPicture().pixel(9, 5), qRgb(255, 255, 255));
        // The crop fills the room with its proportions.
        const QSize shown = w.findChild<ui::PictureArea*>("pctCouleurRedim")->Image().size();
        EXPECT_TRUE(shown.width() == w.DisplayRoom().width() || shown.height() == w.DisplayRoom().height());

        // The preview crops a pending selection first.
        w.LoadPicture(Picture(200, 100));
        // The new picture is shown unscaled again, so the drag selects 50 x 80 picture pixels.
        // That differs from the earlier crop of 50 x 35, so an old crop cannot pass for the new
        // one.
        Drag(area, QPoint(100, 10), QPoint(150, 90));
        ButtonOf(w, "optApercu_0")->click();
        EXPECT_TRUE(w.Cropped());
        EXPECT_EQ(w.CroppedPicture().size(), QSize(50, 80));
        EXPECT_TRUE(Area(w, "pctNoirBlancRedim")->isVisible());
        w.reject();
    });
}

TEST(VectoriseWindow, ThresholdDecidesThePreviewAndMovingItReturnsToColour) {
    VectoriseGui v;
    v.Run([&](ui::VectoriseWindow& w) {
        QImage grey(20, 10, QImage::Format_RGB32);
        grey.fill(qRgb(150, 150, 150));
        // The left half stays at 150 and the right half becomes 149, one step on either side of
        // the threshold of 150 set below.
        for (int x = 10; x < 20; ++x)
            for (int y = 0; y < 10; ++y) grey.setPixel(x, y, qRgb(149, 149, 149));
        w.LoadPicture(grey);
        auto* slider = Control<QSlider>(w, "hscSensibilite");
        slider->setValue(150);
        EXPECT_EQ(Control<QLabel>(w, "lblSensibilite")->text(), "150");
        ButtonOf(w, "optApercu_0")->click();
        const QImage preview = w.findChild<ui::PictureArea*>("pctNoirBlancRedim")->Image();
        ASSERT_EQ(preview.size(), QSize(20, 10));
        // The mask removes the alpha byte, so only the colour is compared.
        EXPECT_EQ(preview.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);  // luminance at the threshold: white
        EXPECT_EQ(preview.pixel(15, 5) & 0xFFFFFF, 0u);

        // The preview on screen was made with the old threshold, so the window goes back to
        // colour, and vectorising stays closed until a new preview is asked for.
        slider->setValue(120);
        EXPECT_TRUE(ButtonOf(w, "optApercu_1")->isChecked());
        EXPECT_TRUE(Area(w, "pctCouleurRedim")->isVisible());
        EXPECT_FALSE(Area(w, "pctNoirBlancRedim")->isVisible());
        EXPECT_FALSE(ButtonOf(w, "cmdContoursLissageTransfert")->isEnabled());
        EXPECT_TRUE(ButtonOf(w, "optApercu_0")->isEnabled());
        w.reject();
    });
}

TEST(VectoriseWindow, InnerOutlineOptionAndNoOutline) {
    VectoriseGui v;
    v.Run([&](ui::VectoriseWindow& w) {
        // A ring: a square with a square hole.
        QImage ring = Picture(40, 40, {QRect(5, 5, 30, 30)});
        // Whitens columns and rows 15 to 24 of the black square that covers 5 to 34, leaving a
        // frame 10 pixels thick.
        for (int y = 15; y < 25; ++y)
            for (int x = 15; x < 25; ++x) ring.setPixel(x, y, qRgb(255, 255, 255));
        w.LoadPicture(ring);
        ButtonOf(w, "optApercu_0")->click();
        ButtonOf(w, "cmdContoursLissageTransfert")->click();
        // With the default option the outline of the hole is dropped and only the outer one
        // remains.
        EXPECT_EQ(w.Work().VectorOutlineCount(), 1);
        ButtonOf(w, "optInterieur_1")->click();
        // click() does nothing on a disabled button, so reaching two outlines also shows that
        // vectorising can be repeated from the outline view with another option.
        ButtonOf(w, "cmdContoursLissageTransfert")->click();
        EXPECT_EQ(w.Work().VectorOutlineCount(), 2);

        // All white: nothing to trace, and nothing left to hand over.
        w.LoadPicture(Picture(30, 30));
        ButtonOf(w, "optApercu_0")->click();
        ButtonOf(w, "cmdContoursLissageTransfert")->click();
        // The two outlines of the ring must be gone as well, or closing would hand over those of
        // the previous picture.
        EXPECT_EQ(w.Work().VectorOutlineCount(), 0);
        for (const char* name : {"cmdContoursLissageTransfert", "chkVoirPointsVecto", "optInterieur_0", "optInterieur_1"})
            EXPECT_FALSE(ButtonOf(w, name)->isEnabled()) << name;
        EXPECT_FALSE(Control<QSlider>(w, "hscLissageVecto")->isEnabled());
        EXPECT_FALSE(ButtonOf(w, "cmdSauverVecto")->isEnabled());
        w.accept();
    });
    EXPECT_EQ(v.Texts(), std::vector<std::string>{"Aucun contour trouvé"});
    // Even accept() adds nothing to the preview when there are no outlines.
    EXPECT_TRUE(v.window().App().PreviewSequences.empty());
}

TEST(VectoriseWindow, RefusedSaveShowsMessage54AndKeepsTheOutlines) {
    VectoriseGui v;
    // The folder is deliberately not created, so the file cannot be written.
    v.Answers = {QString::fromStdString(v.gui.folder.Path() + "/no such folder/out.dxf")};
    v.Run([&](ui::VectoriseWindow& w) {
        w.LoadPicture(Picture(30, 30, {QRect(5, 5, 10, 20)}));
        ButtonOf(w, "optApercu_0")->click();
        ButtonOf(w, "cmdContoursLissageTransfert")->click();
        ButtonOf(w, "cmdSauverVecto")->click();
        // The refused save leaves the single outline in place, so the user can save again
        // elsewhere or close and hand it over, as the last check confirms.
        EXPECT_EQ(w.Work().VectorOutlineCount(), 1);
        w.reject();
    });
    ASSERT_EQ(v.gui.person.Shown.size(), 1u);
    EXPECT_EQ(v.gui.person.Shown[0].Number, Msg::OperationImpossible);
    EXPECT_EQ(v.gui.person.Shown[0].Icon, MessageIcon::Error);
    // No file was written, so the library must not be told to refresh.
    EXPECT_EQ(v.libraryChanges, 0);
    EXPECT_EQ(v.window().App().PreviewSequences.size(), 1u);
}

// Closing while the pixels are being worked on stops the work and closes
// the window without handing over half a result.
TEST(VectoriseWindow, ClosingDuringThePixelWorkStopsIt) {
    VectoriseGui v;
    // Three empty sequences mark the old preview, which has to survive the interrupted work.
    v.window().App().PreviewSequences.resize(3);
    v.Run([&](ui::VectoriseWindow& w) {
        // Three million pixels keep the work going long enough for events to be handled in the
        // middle of it.
        w.LoadPicture(Picture(2000, 1500, {QRect(100, 100, 500, 500)}));
        ButtonOf(w, "optApercu_0")->click();
        int progressShown = 0;
        // A timer of 0 ms fires the next time events are processed. The click below blocks until
        // the work ends, so that moment lies within the work, provided the work itself lets events
        // through.
        QTimer::singleShot(0, &w, [&] {
            progressShown += Area(w, "pbConvertir")->isVisible() ? 1 : 0;
            w.reject();
        });
        ButtonOf(w, "cmdContoursLissageTransfert")->click();
        // Exactly 1 means that the timer fired while the progress bar was showing, so the window
        // was closed during the work and not after it.
        EXPECT_EQ(progressShown, 1);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.Work().VectorOutlineCount(), 0);
    });
    EXPECT_EQ(v.window().App().PreviewSequences.size(), 3u);
}

} // namespace
} // namespace plz
