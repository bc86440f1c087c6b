/*
 * Creates the Qt controls the windows are built from, writes state into them by name, and composes
 * the filter lines of the file dialogs. The factories set an objectName, which is the key
 * PanelWidgets later searches for below its root. Its setters go through Find, directly or by As,
 * and do nothing when the widget is absent or of the wrong kind. Most factories refuse keyboard
 * focus, so clicking a control does not take the focus from where it was; Edit and EditableCombo
 * accept it, since they are typed into.
 */
#include "ui/Widgets.h"

#include "ui/ApplyTexts.h"

#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

namespace plz::ui {

// ArrayName("optApercu", 1) gives "optApercu_1". The two arg calls run one after the other, so a
// name must not itself hold a mark such as %2.
QString ArrayName(const char* name, int index) { return QString("%1_%2").arg(name).arg(index); }

QIcon Icon(const char* name) { return QIcon(QString(":/icons/%1.svg").arg(name)); }

// The picture is half as high as it is wide: the default width of 120 gives 60 pixels.
QLabel* TowerDistancePicture(QWidget* parent, const QString& name, int width) {
    QLabel* picture = Label(parent, name);
    picture->setPixmap(Icon("tower-distance").pixmap(width, width / 2));
    picture->setFixedSize(width, width / 2);  // never squeezed by its layout
    return picture;
}

QWidget* PanelWidgets::Find(const QString& name) {
    // A new name gets a null entry here, which the search below fills. The QPointer turns null
    // when its widget is deleted, so the next call searches again instead of returning a dangling
    // pointer. A name that finds nothing stays null and is searched for at every call.
    QPointer<QWidget>& found = found_[name];
    if (!found) found = root_.findChild<QWidget*>(name);
    return found;
}

void PanelWidgets::SetText(const char* name, const std::string& text) {
    if (auto* label = As<QLabel>(name)) label->setText(Qs(text));
}

void PanelWidgets::SetVisible(const char* name, bool shown) {
    if (QWidget* w = Find(name)) w->setVisible(shown);
}

void PanelWidgets::SetEnabled(const char* name, bool on) {
    if (QWidget* w = Find(name)) w->setEnabled(on);
}

void PanelWidgets::SetProgress(const char* name, int value, int maximum) {
    if (auto* bar = As<QProgressBar>(name)) {
        // The maximum goes first, because QProgressBar ignores a value outside its range: on a bar
        // still at 0 to 100, a value of 150 out of 200 would be dropped. With a minimum of 0, a
        // maximum of 0 shows the moving busy bar.
        bar->setMaximum(maximum);
        bar->setValue(value);
    }
}

void PanelWidgets::HoldPlace(const char* name, bool held) {
    QWidget* w = Find(name);
    if (!w || w->sizePolicy().retainSizeWhenHidden() == held) return;
    // sizePolicy() returns a copy, so the changed policy has to be set back to take effect.
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(held);
    w->setSizePolicy(policy);
}

// A null or already checked option is left alone. Signals are held back on the option itself, and
// only until the block ends.
void PanelWidgets::Select(QAbstractButton* option) {
    if (option && !option->isChecked()) {
        const QSignalBlocker block(option);
        option->setChecked(true);
    }
}

// The two options overlap, so one is hidden before the other is shown and raised. When either is
// null neither changes, which avoids hiding one with nothing to take its place.
void PanelWidgets::Front(QAbstractButton* shown, QAbstractButton* hidden) {
    if (!shown || !hidden) return;
    hidden->setVisible(false);
    shown->setVisible(true);
    shown->raise();
}

QToolButton* PictureButton(QWidget* parent, const QString& name, const char* icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(Icon(icon));
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void ShowHeatState(QLabel* label, const WireState& wire, const std::string& heatAt) {
    if (!label) return;
    // A cold wire shows 0, whatever heat was last sent.
    const int heat = wire.Hot ? wire.HeatSent : 0;
    // The language's text holds only the opening part: "(Heat at" with a heat of 45 becomes "(Heat
    // at 45 %)". Trimming it leaves exactly one space before the number.
    const QString text = QString::fromUtf8(heatAt.data(), static_cast<qsizetype>(heatAt.size())).trimmed() +
                         QString(" %1 %)").arg(heat);
    if (label->text() != text) label->setText(text);
    // A style sheet costs a restyle: it changes only with the state.
    const QString style = wire.Hot ? "QLabel { background: #d01010; color: white; border-radius: 3px; }"
                                   : "QLabel { background: #d8d8d8; color: #606060; border-radius: 3px; }";
    if (label->styleSheet() != style) label->setStyleSheet(style);
}

// Call this after the button has its icon and icon size: the square is drawn at that size, and a
// button without an icon gets none. The style sheet set here replaces the one the button had.
void MakeStopLook(QAbstractButton* button) {
    if (auto* tool = qobject_cast<QToolButton*>(button)) tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (!button->icon().isNull()) {
        // A filled white square, like the text: an outlined one on red reads as a check box.
        const qreal ratio = button->devicePixelRatioF();
        // The pixmap is sized in device pixels but painted in logical ones, so it stays sharp on a
        // scaled screen. At a ratio of 1.5 an icon of 22 x 22 gets 33 x 33 pixels, and the square
        // still starts at 4.4 and is 13.2 wide.
        QPixmap picture(button->iconSize() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        const QSizeF size = button->iconSize();
        painter.drawRoundedRect(QRectF(size.width() * 0.2, size.height() * 0.2, size.width() * 0.6, size.height() * 0.6), 2, 2);
        // Painting must be finished before the pixmap is copied into the icon.
        painter.end();
        button->setIcon(QIcon(picture));
    }
    button->setMinimumSize(140, 44);
    button->setStyleSheet("QAbstractButton { background: #d01010; color: white; font-weight: bold; font-size: 14px;"
                          " border: 2px solid #800000; border-radius: 4px; padding: 4px 10px; }"
                          "QAbstractButton:pressed { background: #900000; }"
                          // The option's round mark would read as a second, dark button inside the red one.
                          "QRadioButton::indicator { width: 0px; height: 0px; }");
}

QToolButton* PictureOption(QWidget* parent, const QString& name, const char* icon, QButtonGroup* group, int id) {
    auto* b = PictureButton(parent, name, icon);
    b->setCheckable(true);
    // Without a group the button toggles on its own. An id of -1 would make QButtonGroup assign a
    // negative id itself.
    if (group) group->addButton(b, id);
    return b;
}

// Without a group, options under the same parent still exclude one another, as radio buttons do by
// default.
QRadioButton* Option(QWidget* parent, const QString& name, const QString& caption, QButtonGroup* group, int id) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    if (group) group->addButton(b, id);
    return b;
}

QRadioButton* WithPicture(QRadioButton* option, const char* icon) {
    option->setIcon(Icon(icon));
    option->setIconSize(QSize(24, 24));
    return option;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QCheckBox* Check(QWidget* parent, const QString& name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

QLabel* Label(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    // A long text grows downwards instead of widening its panel; TitleLabel turns this off again
    // to stay on one line.
    l->setWordWrap(true);
    return l;
}

// The height is measured with the label's present font, so set the font before calling this. It is
// a minimum only: a text of several lines can still make the label higher.
void HoldLine(QLabel* label) {
    // Measured on a sample: an empty label's hint is lower than a line of
    // text, and the line's height is more than the font's line spacing.
    const QString text = label->text();
    label->setText("Xg");
    label->setMinimumHeight(label->sizeHint().height());
    label->setText(text);
}

QLabel* TitleLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* l = Label(parent, name, text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setWordWrap(false);
    return l;
}

QGroupBox* Frame(QWidget* parent, const QString& name, const QString& title) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    return g;
}

QSlider* Slider(QWidget* parent, const QString& name, int minimum, int maximum, int pageStep) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(minimum, maximum);
    s->setPageStep(pageStep);
    s->setFocusPolicy(Qt::NoFocus);
    return s;
}

QLineEdit* Edit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// The range stays at Qt's 0 to 100 until SetProgress sets another maximum.
QProgressBar* Progress(QWidget* parent, const QString& name) {
    auto* p = new QProgressBar(parent);
    p->setObjectName(name);
    p->setTextVisible(false);
    p->setMaximumHeight(14);
    return p;
}

QComboBox* Combo(QWidget* parent, const QString& name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

QComboBox* EditableCombo(QWidget* parent, const QString& name) {
    QComboBox* c = Combo(parent, name);
    c->setEditable(true);
    // Not the wheel: turning it over a scrolling form would change the text.
    c->setFocusPolicy(Qt::StrongFocus);
    return c;
}

namespace {
// The extension is stored without its dot: "dxf" becomes "*.dxf".
QString Pattern(const ProfileFileType& type) {
    return "*." + QString::fromUtf8(type.Extension.data(), static_cast<qsizetype>(type.Extension.size()));
}
} // namespace

QString FileTypeFilter(const LanguageSet& texts, const ProfileFileType& type) {
    // A type with a FilterKey takes its name from the language set; one without shows its
    // FilterName unchanged in every language.
    const QString name = type.FilterKey.empty()
                             ? QString::fromUtf8(type.FilterName.data(), static_cast<qsizetype>(type.FilterName.size()))
                             : NamedQs(texts, type.FilterKey);
    return name + " (" + Pattern(type) + ")";
}

// The order is: types with a FilterKey, the entry for all known files, then types without a key.
// If dxf and svg have keys and plt has none, the known files come third, at index 2, and plt last.
// The known entry still lists the patterns of all three.
QStringList ProfileFileFilters(const LanguageSet& texts) {
    QStringList filters, named;
    QStringList known;
    for (const ProfileFileType& type : ProfileFileTypes()) {
        // A type without a text of its own comes after the known files, so
        // that the preselected entry keeps its place.
        (type.FilterKey.empty() ? named : filters) << FileTypeFilter(texts, type);
        known << Pattern(type);
    }
    filters << NamedQs(texts, "filterKnown.text") + " (" + known.join(' ') + ")";
    return filters + named;
}

} // namespace plz::ui
