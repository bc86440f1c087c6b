#pragma once
// Small factories for the controls of the windows. Every control gets its
// control name as objectName; element k of a control array is "name_k".
#include <string>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include "i18n/LanguageSet.h"
#include "library/DrawingFormats.h"
#include "machine/PanelState.h"

namespace plz::ui {

QString ArrayName(const char* name, int index);
QIcon Icon(const char* name);

QToolButton* PictureButton(QWidget* parent, const QString& name, const char* icon);
// The heat state of the wire: its heat on red while hot, greyed while cold.
// heatAt is the language's "(Heat at" label text.
void ShowHeatState(QLabel* label, const WireState& wire, const std::string& heatAt);

// A button or option that stops the machine: large, red, its text beside the picture.
void MakeStopLook(QAbstractButton* button);
// A checkable picture button in an exclusive group, identified by id.
QToolButton* PictureOption(QWidget* parent, const QString& name, const char* icon, QButtonGroup* group, int id);
QRadioButton* Option(QWidget* parent, const QString& name, const QString& caption, QButtonGroup* group, int id);
// The option with a picture of what it chooses beside its round button.
QRadioButton* WithPicture(QRadioButton* option, const char* icon);
QPushButton* Button(QWidget* parent, const QString& name, const QString& caption);
QCheckBox* Check(QWidget* parent, const QString& name, const QString& caption = {});
QLabel* Label(QWidget* parent, const QString& name, const QString& text = {});
// The label is at least as high as a line of its text, also while empty: a
// label that gains its first line would move what is below it.
void HoldLine(QLabel* label);
// A title label of a panel, in bold.
QLabel* TitleLabel(QWidget* parent, const QString& name, const QString& text);
QGroupBox* Frame(QWidget* parent, const QString& name, const QString& title);
QSlider* Slider(QWidget* parent, const QString& name, int minimum, int maximum, int pageStep);
QLineEdit* Edit(QWidget* parent, const QString& name);
QProgressBar* Progress(QWidget* parent, const QString& name);
QComboBox* Combo(QWidget* parent, const QString& name);
// A list whose text can also be typed: it takes the keyboard on a click or a
// Tab, as its line edit hands its focus to the box, which a plain list refuses.
QComboBox* EditableCombo(QWidget* parent, const QString& name);
// The picture beside a towers' distance field: what is measured, from tower to tower.
QLabel* TowerDistancePicture(QWidget* parent, const QString& name, int width = 120);

// A file type as a dialog's filter: "DAO (*.dxf)".
QString FileTypeFilter(const LanguageSet& texts, const ProfileFileType& type);
// The file types of the profile dialogs (open, import into the library), the
// known files together after the types the language names.
QStringList ProfileFileFilters(const LanguageSet& texts);

// The named widgets a panel writes its published state into, each found once:
// a run publishes at every exchange, and a search of the whole widget tree each
// time would cost more than the exchange itself. A name that finds nothing, or
// a widget of another kind, is skipped.
class PanelWidgets {
public:
    explicit PanelWidgets(const QObject& root) : root_(root) {}
    QWidget* Find(const QString& name);
    template <class T>
    T* As(const QString& name) {
        return qobject_cast<T*>(Find(name));
    }
    void SetText(const char* name, const std::string& text);  // of a label
    void SetVisible(const char* name, bool shown);
    void SetEnabled(const char* name, bool on);
    void SetProgress(const char* name, int value, int maximum);
    // A held place stays empty while its widget is hidden, so nothing below it moves.
    void HoldPlace(const char* name, bool held);
    // Checks an option as the state has it: a write, not a click, so no handler runs.
    static void Select(QAbstractButton* option);
    // Of a pair of options at one place, the one in front is the action offered.
    static void Front(QAbstractButton* shown, QAbstractButton* hidden);

private:
    const QObject& root_;
    QHash<QString, QPointer<QWidget>> found_;
};

// A named child of root, or null.
template <class T>
T* Find(const QObject* root, const QString& name) {
    return root->findChild<T*>(name);
}

} // namespace plz::ui
