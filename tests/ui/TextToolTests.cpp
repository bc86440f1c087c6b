// The text tool in the window: the typed word's outlines placed as one piece,
// letters with their holes; a height that is no number changes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontComboBox>
#include <QLineEdit>
#include <QTimer>

#include "EditorTestsSupport.h"
#include "core/Messages.h"

namespace plz::test {
namespace {

TEST(TextTool, TypedWordComesInAsItsOutlines) {
    EditorGui gui;
    std::vector<ui::TextDialogAnswer> answers = {{true, "OB", "DejaVu Sans", "40"},
                                                 {true, "OB", "DejaVu Sans", "forty"},
                                                 {false, "OB", "DejaVu Sans", "40"}};
    size_t asked = 0;
    gui.part->AskText = [&](QWidget*, const LanguageSet&) { return answers[asked++]; };

    gui.click("cmdTexte");
    ASSERT_EQ(gui.project().ProjectCount(), 5);  // "O" two outlines, "B" three
    float bottom = 1e9f, top = -1e9f;
    for (const Sequence& s : gui.project().ProjectSequences) {
        EXPECT_TRUE(s.IsClosed());
        bottom = std::min(bottom, s.MinY);
        top = std::max(top, s.MaxY);
    }
    // Capitals 40 mm tall; the O overshoots them a little above and below.
    EXPECT_GT(top - bottom, 40.0f);
    EXPECT_LT(top - bottom, 42.0f);
    EXPECT_TRUE(gui.gui.person.Shown.empty());

    gui.click("cmdTexte");
    EXPECT_EQ(gui.project().ProjectCount(), 5);
    ASSERT_EQ(gui.gui.person.Shown.size(), 1u);
    EXPECT_EQ(gui.gui.person.Shown[0].Number, Msg::NotANumber);

    gui.click("cmdTexte");  // cancelled
    EXPECT_EQ(gui.project().ProjectCount(), 5);
    EXPECT_EQ(asked, 3u);
}

TEST(TextTool, TheDialogOffersDejaVuSansFirstAndFiftyMillimetres) {
    EditorGui gui;
    QString family, height;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), "frmTexte");
        family = dialog->findChild<QFontComboBox*>("cboPolice")->currentFont().family();
        height = dialog->findChild<QLineEdit*>("txtHauteur")->text();
        dialog->reject();
    });
    const ui::TextDialogAnswer answer = ui::AskTextWithDialog(&gui.window(), gui.window().Texts());
    EXPECT_FALSE(answer.Accepted);
    EXPECT_EQ(family, "DejaVu Sans");
    EXPECT_EQ(height, "50");
}

} // namespace
} // namespace plz::test
