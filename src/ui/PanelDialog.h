#pragma once
// The dialog frmPanneauAile: a new wing panel, or the project's panel to edit.
// Its fields are gathered into a WingPanel at every change and checked by the
// core (CheckPanel): a value that cannot be used is marked in its field and
// explained under the fields, and OK stays disabled while one is. Beside the
// fields, the root and tip sections overlaid and the panel seen from above
// between the towers, drawn by the core on the dialog's two pictures.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QHash>

#include "core/WingPanel.h"
#include "editor/PanelFaces.h"
#include "editor/PanelSections.h"
#include "i18n/LanguageSet.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QRadioButton;

namespace plz::ui {

class DrawingSurface;
class MainWindow;
class PainterCanvas;

// A panel's two sections named with the dialog's captions, in the person's
// language: "Profil d'emplanture : NACA 2412 ; Profil de saumon : cercle.dxf".
QString SectionsNamed(const LanguageSet& texts, const WingPanel& panel);

class PanelDialog : public QDialog {
    Q_OBJECT
public:
    // start: the panel to edit, or none for a new one (a NACA 2412 root and tip).
    PanelDialog(MainWindow& window, const std::optional<WingPanel>& start, QWidget* parent = nullptr);
    ~PanelDialog() override;

    // The panel as the fields give it; valid when Problems() is empty.
    const WingPanel& Panel() const { return panel_; }
    // A value refused: by the fields (not a number: Message 0), the section's
    // source, or the core's check.
    struct Problem {
        PanelField Field = PanelField::None;
        int Message = 0;
        bool FromSource = false;
        std::string Source;  // the section's source, when FromSource
    };
    const std::vector<Problem>& Problems() const { return problems_; }
    const PanelFaces& Faces() const { return faces_; }
    // The fields again: gathers, checks, marks and redraws.
    void Check();
    // Asked for a section's file; the tests replace it.
    std::function<QString(QWidget* parent)> AskSectionFile;

private:
    struct NumberField {
        PanelField Field;
        QLineEdit* Edit;
        QLabel* Caption;
        bool Optional;  // empty means "none"
    };
    struct SparRow {
        QCheckBox* Used = nullptr;
        QLineEdit* Position = nullptr;
        QLineEdit* Width = nullptr;
        QLineEdit* Depth = nullptr;
        QCheckBox* Lower = nullptr;
    };
    void Show(const WingPanel& panel);
    const SectionRead& Section(const QString& source);
    void Mark();
    void Redraw();
    QWidget* FieldWidget(PanelField field) const;
    QString Explain(const Problem& problem) const;

    MainWindow& window_;
    WingPanel panel_;
    PanelFaces faces_;
    std::vector<Problem> problems_;
    float towerDistance_ = 1000.0f;
    std::map<std::string, SectionRead> sections_;  // read once per source

    QComboBox* root_ = nullptr;
    QComboBox* tip_ = nullptr;
    QLabel* rootCaption_ = nullptr;
    QLabel* tipCaption_ = nullptr;
    std::vector<NumberField> numbers_;
    QRadioButton* rootLeft_ = nullptr;
    QRadioButton* rootRight_ = nullptr;
    SparRow spars_[MaxSparSlots];
    QWidget* sparFrame_ = nullptr;
    QLabel* problem_ = nullptr;
    QPushButton* ok_ = nullptr;
    DrawingSurface* sectionsView_ = nullptr;
    DrawingSurface* topView_ = nullptr;
    std::unique_ptr<PainterCanvas> sectionsCanvas_, topCanvas_;
    QHash<QWidget*, QString> defaultTips_;
};

} // namespace plz::ui
