#include "ui/CutPart.h"

#include <cmath>

#include <QAbstractButton>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include "core/Labels.h"
#include "core/Numbers.h"
#include "cutting/WireOffset.h"
#include "cutting/View3D.h"
#include "ui/ApplyTexts.h"
#include "ui/DrawingSurface.h"
#include "ui/GcodeCutPart.h"
#include "ui/MainWindow.h"
#include "ui/PanelDialog.h"
#include "ui/PanelView3D.h"
#include "ui/Widgets.h"

namespace plz::ui {
namespace {

// The editing controls the cut tab hides.
const char* const EditingControls[] = {
    "cmdMiroirFichierSource", "cmdInverserSensSequ", "cmdAfficherSensSequ", "chkVoirPoints",
    "chkCouleurProfils",      "cmdAgrandirRetrecir", "chkZoomProjet",       "pctZoomInfo",
    "pctSequ",                "pctTransf",           "pctBandeauSaisie",    "lblDimensionSelection",
};

// The controls locked while the animation plays: they would change the path
// it shows. The rest of the panel stays, and the animation's own button ends it.
const char* const AnimationControls[] = {
    "hscChauffeDecoupe", "comboMatieres",   "cmdGestionMatiere_0", "cmdGestionMatiere_1", "cmdGestionMatiere_2",
    "optEntrerBloc_0",   "optEntrerBloc_1", "optEntrerBloc_2",     "optSortirBloc_0",     "optSortirBloc_1",
    "optSortirBloc_2",   "cmdRetourOrigine", "cmdDecouper",        "cmdDeplacementsManuels",
};

// The lines of the information frame that come and go during a run: their
// places are held while it runs, so that STOP below them stays under the pointer.
const char* const RunLines[] = {"lblAvertissementDecoupe", "progrbarChauffe", "progrbarDecoupe", "lblTempsDecoupe"};

// Minutes and seconds: "4:07".
QString MinutesSeconds(double seconds) {
    // Negative times count as zero. Rounding comes before the split into minutes and seconds, so
    // 59.6 becomes 60 and reads "1:00", not "0:60".
    const long whole = std::lround(std::max(0.0, seconds));
    return QString("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QChar('0'));
}

// The time gone and the time left: "0:15  ▶  -4:29".
QString RunTimes(double elapsed, double remaining) {
    return MinutesSeconds(elapsed) + "  \u25B6  -" + MinutesSeconds(remaining);
}

// Qt numbers a partial check 1 and a full check 2, while the session takes 1 for full and 2 for
// partial, so the raw state can't be passed on.
int ZoomState(int checkState) {
    if (checkState == Qt::Checked) return 1;
    if (checkState == Qt::PartiallyChecked) return 2;
    return 0;
}

} // namespace

// The controls are looked up by name here, so the window must have built them and its cut surface
// already. The session is not made yet: that waits for ViewsReady.
CutPart::CutPart(MainWindow& window) : window_(window), canvas_(window.CutSurface()), widgets_(window) {
    // Both timers have the window as Qt parent, which deletes them; the destructor leaves them
    // alone. They are created stopped, and Show starts and stops them from the session's flags.
    filmTimer_ = new QTimer(&window);
    filmTimer_->setObjectName("TimerFilm");
    filmTimer_->setInterval(20);
    blinkTimer_ = new QTimer(&window);
    blinkTimer_->setObjectName("TimerClignotement");
    blinkTimer_->setInterval(500);
    Connect();
    ConnectMaterials();
    if (auto* times = widgets_.As<QLabel>("lblTempsDecoupe")) {
        // The arrow comes from a taller font than the digits: the line is as
        // high as its text from the start, or it grows when the first time shows.
        times->setText(RunTimes(0.0, 0.0));
        times->setMinimumHeight(times->sizeHint().height());
    }
    gcode_ = new GcodeCutPart(window, *this);
    connect(&window, &MainWindow::ViewsReady, this, &CutPart::Started);
}

// The surface's callbacks capture this object, so they are cleared here; a later resize or flush
// would otherwise call into a destroyed part.
CutPart::~CutPart() {
    delete gcode_;
    if (auto* surface = window_.CutSurface()) {
        surface->OnResized = nullptr;
        surface->Flush = nullptr;
    }
}

void CutPart::Started() {
    // A second ViewsReady must not replace the session or connect PanelsPublished twice.
    if (session_) return;
    // Labels are fetched through the window at each call, so the session's texts follow a change
    // of language.
    session_ = std::make_unique<CutSession>(window_.Machine(),
                                            [this](int n) { return window_.Texts().Labels(n); });
    session_->SetView(&canvas_, &window_.Table());
    session_->SetMaterials(&window_.MaterialsDb());
    connect(&window_, &MainWindow::PanelsPublished, this, [this] {
        const PanelState& panels = window_.Machine().Panels;
        // ShowPanel needs the old state beside the new one to find what changed, so shown_ is
        // replaced only after it returns. This path does not pass through Run, which lets the
        // panel follow a cut in progress.
        if (!(panels.Cut == shown_)) {
            ShowPanel(shown_, panels.Cut);
            shown_ = panels.Cut;
        }
        if (!(panels.Wire == wireShown_)) ShowWire(panels.Wire);
    });
    // The handler above reacts to differences only, so the wire's present state is shown once by
    // hand.
    ShowWire(window_.Machine().Panels.Wire);
    gcode_->FillMachines();
    DrawingSurface* surface = window_.CutSurface();
    surface->Flush = [this] { canvas_.Flush(); };
    surface->OnResized = [this] { Redraw(); };
    Show();
}

template <class Handler>
void CutPart::Run(Handler handler) {
    // While a run or a return streams, the session polls the window's events:
    // only the buttons that act on a running procedure (STOP, heat) get through.
    if (!session_ || inRun_) return;
    inRun_ = true;
    handler(*session_);
    inRun_ = false;
    Show();
    window_.ProcedureEnded();
}

// Redraws after a resize, and does nothing while the cut tab is hidden. Outside a run it takes the
// normal way through Run; during one, Run would drop the call, so the session is redrawn directly.
void CutPart::Redraw() {
    if (!session_ || !session_->CutTabShown) return;
    if (!inRun_) {
        Run([](CutSession& s) { s.RedrawAll(); });
        return;
    }
    // A resize while a procedure waits on a message box or polls the machine
    // (the tab opening, a cut) has emptied the layers: the machine and the
    // block are drawn again now, and what the procedure draws next lands at
    // the new scale.
    session_->RedrawAll();
    // The fresh layers are handed over before the repaint is requested, as Show does at the end of
    // a normal handler.
    canvas_.Flush();
    window_.CutSurface()->update();
}

// Plans and draws the cut again, provided the cut tab is shown and no procedure is active;
// otherwise the request is dropped.
void CutPart::Replan() {
    if (session_ && session_->CutTabShown && !inRun_) Run([](CutSession& s) { s.InitialisationDessinDecoupe(); });
}

void CutPart::Connect() {
    auto button = [this](const QString& name) { return window_.findChild<QAbstractButton*>(name); };
    auto slider = [this](const char* name) { return window_.findChild<QSlider*>(name); };

    connect(window_.Tabs(), &QTabWidget::currentChanged, this,
            [this](int index) { Run([index](CutSession& s) { s.SelectTab(index); }); });
    for (int k = 0; k < 3; ++k) {
        connect(button(ArrayName("optEntrerBloc", k)), &QAbstractButton::clicked, this, [this, k] {
            Run([this, k](CutSession& s) { s.EntryExitClicked(k, window_.App().CurrentProject.ExitType); });
        });
        connect(button(ArrayName("optSortirBloc", k)), &QAbstractButton::clicked, this, [this, k] {
            Run([this, k](CutSession& s) { s.EntryExitClicked(window_.App().CurrentProject.EntryType, k); });
        });
        connect(button(ArrayName("optTrajetRetour", k)), &QAbstractButton::clicked, this, [this, k] {
            if (session_) session_->ReturnRoute = k;
        });
    }
    for (int k = 1; k <= 3; ++k)
        connect(button(ArrayName("optDecalage", k)), &QAbstractButton::clicked, this,
                [this, k] { Run([k](CutSession& s) { s.OffsetClicked(false, k); }); });
    for (int k = 0; k <= 10; ++k)
        connect(button(ArrayName("optDecalageExpert", k)), &QAbstractButton::clicked, this,
                [this, k] { Run([k](CutSession& s) { s.OffsetClicked(true, k); }); });
    auto* typed = window_.findChild<QLineEdit*>("txtDecalageExpert");
    connect(typed, &QLineEdit::editingFinished, this, [this, typed] {
        if (!typed->isModified()) return;
        typed->setModified(false);
        const std::string text = typed->text().toStdString();
        Run([text](CutSession& s) { s.OffsetTyped(text); });
    });
    connect(window_.findChild<QCheckBox*>("chkLiensAutour"), &QCheckBox::clicked, this, [this](bool around) {
        Run([around](CutSession& s) { s.LinksClicked(around ? PieceLinks::Around : PieceLinks::AsDrawn); });
    });
    for (int k = 0; k < 2; ++k)
        connect(button(ArrayName("optChauffePendantDecoupe", k)), &QAbstractButton::clicked, this, [this, k] {
            // The lock may be opened while the wire cuts, so it acts during a run too.
            if (!session_) return;
            session_->HeatLockClicked(k);
            Show();
        });
    connect(window_.findChild<QCheckBox*>("chkZoomDecoupe"), &QCheckBox::stateChanged, this,
            [this](int state) { Run([state](CutSession& s) { s.ZoomBlockClicked(ZoomState(state)); }); });
    connect(button("cmdSimulation"), &QAbstractButton::clicked, this,
            [this] { Run([](CutSession& s) { s.AnimationClicked(); }); });
    connect(button("cmdVue3D"), &QAbstractButton::clicked, this, &CutPart::Show3D);
    connect(filmTimer_, &QTimer::timeout, this, [this] { Run([](CutSession& s) { s.AnimationTick(); }); });
    connect(blinkTimer_, &QTimer::timeout, this, [this] { Run([](CutSession& s) { s.BlinkTick(); }); });

    connect(button("cmdDecouper"), &QAbstractButton::clicked, this,
            [this] { Run([](CutSession& s) { s.Decouper(); }); });
    connect(button("cmdAnnulerDecoupe"), &QAbstractButton::clicked, this,
            [this] { Run([](CutSession& s) { s.AnnulerDecoupe(); }); });
    connect(button("cmdFaireOrigineAvantDecoupe"), &QAbstractButton::clicked, this,
            [this] { Run([](CutSession& s) { s.LancerDecoupe(); }); });
    connect(button("cmdRepriseDecoupe"), &QAbstractButton::clicked, this,
            [this] { Run([](CutSession& s) { s.RepriseDecoupe(); }); });
    connect(button("cmdLancerRetourApresStop"), &QAbstractButton::clicked, this,
            [this] { Run([](CutSession& s) { s.LancerRetour(); }); });
    connect(button("cmdAnnulerReprise"), &QAbstractButton::clicked, this,
            [this] { Run([](CutSession& s) { s.AnnulerReprise(); }); });
    // These act on the procedure that is polling: they only raise its flags.
    connect(button("cmdSTOP"), &QAbstractButton::clicked, this, [this] {
        if (session_) session_->StopClicked();
    });
    connect(button("cmdStopRetourApresReprise"), &QAbstractButton::clicked, this, [this] {
        if (session_) session_->StopRetour();
    });
    connect(slider("hscChauffePendantDecoupe"), &QSlider::valueChanged, this, [this](int value) {
        if (session_) session_->HeatDuringCutChanged(value);
    });
    connect(slider("hscChauffeStop"), &QSlider::valueChanged, this, [this](int value) {
        if (session_) session_->StopHeatChanged(value);
    });

    connect(&window_, &MainWindow::StopKeyPressed, this, &CutPart::StopKey);
    // The big STOP buttons say what they do in the language of the moment.
    connect(&window_, &MainWindow::LanguageApplied, this, [this, button] {
        for (const char* name : {"cmdSTOP", "cmdStopRetourApresReprise"})
            if (QAbstractButton* stop = button(name)) stop->setText(stop->toolTip());
        // The heat's state in the words of the new language.
        const WireState wire = window_.HasMachine() ? window_.Machine().Panels.Wire : WireState{};
        for (const char* name : {"lblEtatChauffeDecoupe", "lblEtatChauffeStop"})
            ShowHeatState(widgets_.As<QLabel>(name), wire, window_.Texts().Labels(Lbl::HeatAt));
    });
    connect(&window_, &MainWindow::Resized, this, &CutPart::Redraw);
    connect(&window_, &MainWindow::MachineTypeChanged, this, [this] {
        if (session_ && session_->CutTabShown && !inRun_) Run([](CutSession& s) { s.InitialisationDessinDecoupe(); });
    });
}

void CutPart::ConnectMaterials() {
    auto button = [this](const QString& name) { return window_.findChild<QAbstractButton*>(name); };
    auto* kerf = window_.findChild<QLineEdit*>("txtSaignee");
    connect(kerf, &QLineEdit::editingFinished, this, [this, kerf] {
        if (!kerf->isModified()) return;
        kerf->setModified(false);
        const int refused = window_.MaterialsDb().KerfTyped(kerf->text().toStdString(), window_.App());
        if (refused) window_.Person().ShowMessage(refused, MessageIcon::Error);
        kerf->setText(Qs(KerfText(window_.App().CutKerf, QLocale().decimalPoint().at(0).toLatin1())));
    });
    connect(button(ArrayName("cmdGestionMatiere", 0)), &QAbstractButton::clicked, this, &CutPart::NewMaterial);
    connect(button(ArrayName("cmdGestionMatiere", 1)), &QAbstractButton::clicked, this, [this] {
        window_.ShowOutcome(window_.MaterialsDb().OverwriteCurrent(window_.App()));
        window_.FillMaterialList();
    });
    connect(button(ArrayName("cmdGestionMatiere", 2)), &QAbstractButton::clicked, this, [this] {
        const MaterialOutcome outcome = window_.MaterialsDb().DeleteCurrent(window_.App(), [this](int message) {
            return window_.Person().ShowMessage(message, MessageIcon::None, MessageButtons::YesNo) ==
                   MessageAnswer::Yes;
        });
        window_.ShowOutcome(outcome);
        window_.FillMaterialList();
    });
}

void CutPart::NewMaterial() {
    bool accepted = false;
    const QString typed = QInputDialog::getText(&window_, NamedQs(window_.Texts(), "materialDatabase.text"),
                                                NamedQs(window_.Texts(), "materialName.text"), QLineEdit::Normal, {},
                                                &accepted);
    // Cancelling ends here without a message. An empty name confirmed with OK is passed on, and
    // the database's outcome decides what is shown.
    if (!accepted) return;
    const MaterialOutcome outcome =
        window_.MaterialsDb().NewMaterial(typed.toStdString(), window_.App(), [this](int message) {
            return window_.Person().ShowMessage(message, MessageIcon::None, MessageButtons::YesNo) ==
                   MessageAnswer::Yes;
        });
    window_.ShowOutcome(outcome);
    window_.FillMaterialList();
}

void CutPart::Show() {
    canvas_.Flush();
    window_.CutSurface()->update();
    if (!session_) return;
    ShowPanelPlan();
    ShowTowers();
    const CutSession& s = *session_;
    auto button = [this](const QString& name) { return widgets_.As<QAbstractButton>(name); };
    using W = PanelWidgets;
    W::Select(button(ArrayName("optDecalage", s.NormalOffsetIndex)));
    // Each offset choice says its value beside its picture.
    const char separator = QLocale().decimalPoint().at(0).toLatin1();
    for (int k = NormalOffsetFirst; k <= NormalOffsetLast; ++k)
        if (QAbstractButton* option = button(ArrayName("optDecalage", k)))
            option->setText(QString::fromStdString(s.NormalOffsetText(k, separator)));
    if (auto* typed = widgets_.As<QLineEdit>("txtDecalageExpert"); typed && !typed->hasFocus())
        typed->setText(s.TypedOffset ? QString::fromStdString(FormatNumber(*s.TypedOffset, 2, 0)).replace('.', separator)
                                     : QString());
    if (auto* links = widgets_.As<QCheckBox>("chkLiensAutour"))
        links->setChecked(window_.App().CurrentProject.Links == PieceLinks::Around);
    W::Select(button(ArrayName("optDecalageExpert", s.ExpertOffsetIndex)));
    W::Select(button(ArrayName("optTrajetRetour", s.ReturnRoute)));
    const Project& project = window_.App().CurrentProject;
    W::Select(button(ArrayName("optEntrerBloc", project.EntryType)));
    W::Select(button(ArrayName("optSortirBloc", project.ExitType)));
    // The lock pair: the selected option is the state, the one in front the action offered.
    const bool locked = s.Panel().HeatLocked;
    W::Select(button(ArrayName("optChauffePendantDecoupe", locked ? 1 : 0)));
    W::Front(button(ArrayName("optChauffePendantDecoupe", locked ? 0 : 1)),
             button(ArrayName("optChauffePendantDecoupe", locked ? 1 : 0)));

    if (s.AnimationPlaying && !filmTimer_->isActive()) filmTimer_->start();
    if (!s.AnimationPlaying && filmTimer_->isActive()) filmTimer_->stop();
    if (s.BlinkTimerRunning && !blinkTimer_->isActive()) blinkTimer_->start();
    if (!s.BlinkTimerRunning && blinkTimer_->isActive()) blinkTimer_->stop();
}

void CutPart::ShowWire(const WireState& wire) {
    wireShown_ = wire;
    // The wire on the machine drawing, with its position in millimetres.
    DrawingSurface* surface = window_.CutSurface();
    if (wire.Known) surface->SetMarker(canvas_.ToPixel(wire.X, wire.Y));
    else surface->SetMarker(std::nullopt);
    if (!readout_) {
        readout_ = new QLabel(surface);
        readout_->setObjectName("lblPositionFil");
        readout_->setStyleSheet("QLabel { background: rgba(255, 255, 255, 220); color: #900000; padding: 2px 6px;"
                                " font-weight: bold; }");
        readout_->move(6, 6);
    }
    readout_->setVisible(wire.Known);
    if (wire.Known) {
        // A tower a hair left of 0 reads 0.0, not -0.0.
        auto at = [](double x, double y) {
            auto mm = [](double v) { return std::abs(v) < 0.05 ? 0.0 : v; };
            return QString("X %1 mm   Y %2 mm").arg(mm(x), 0, 'f', 1).arg(mm(y), 0, 'f', 1);
        };
        const QString left = at(wire.X, wire.Y);
        // Towers apart (a panel, or one tower jogged alone): each says where it stands.
        if (wire.RightX != wire.X || wire.RightY != wire.Y || (session_ && session_->PanelPlan())) {
            const LanguageSet& texts = window_.Texts();
            readout_->setText(LabelText(texts, Lbl::LeftTower) + "   " + left + "\n" + LabelText(texts, Lbl::RightTower) +
                              "   " + at(wire.RightX, wire.RightY));
        } else {
            readout_->setText(left);
        }
        readout_->adjustSize();
    }
    for (const char* name : {"lblEtatChauffeDecoupe", "lblEtatChauffeStop"})
        ShowHeatState(widgets_.As<QLabel>(name), wire, window_.Texts().Labels(Lbl::HeatAt));
    ShowTowers();
}

void CutPart::Show3D() {
    if (!view3d_) {
        view3d_ = new PanelView3D(&window_);
        ApplyControlTexts(view3d_, view3d_->objectName(), window_.Texts());
        connect(&window_, &MainWindow::LanguageApplied, view3d_,
                [this] { ApplyControlTexts(view3d_, view3d_->objectName(), window_.Texts()); });
    }
    planShown_ = static_cast<unsigned>(-1);
    ShowPanelPlan();
    ShowTowers();
    view3d_->show();
    view3d_->raise();
}

void CutPart::ShowPanelPlan() {
    if (!session_) return;
    const CutSession& s = *session_;
    // A new plan, or a wire assembled for the cut: the list and the scene follow.
    const unsigned version = s.PlanVersion * 7919u + static_cast<unsigned>(s.Cut.Wire.Points.size());
    if (version == planShown_) return;
    planShown_ = version;
    const CutPlan* plan = s.PanelPlan();
    QStringList lines;
    if (plan) {
        const LanguageSet& texts = window_.Texts();
        // One line a message, with every place it concerns: "…  —  Tour gauche, point 2; Tour droite, point 2".
        const std::function<std::string(int)> labels = [&texts](int n) { return LabelText(texts, n).toStdString(); };
        for (const PanelMessageLine& line : PanelMessageLines(*plan, s.Zone(), labels)) {
            QStringList places;
            for (const std::string& place : line.Places) places << QString::fromStdString(place);
            lines << MessageText(texts, line.Message).simplified() + "  \u2014  " + places.join("; ");
        }
        // A refusal without a place of its own (sections that cannot be
        // matched) is listed too, with the sections it is about; the plan's
        // detail is the command line's, in English, and is not shown.
        if (plan->Refusal && lines.isEmpty()) {
            QString line = MessageText(texts, plan->Refusal).simplified();
            const std::optional<WingPanel>& panel = window_.App().CurrentProject.Panel;
            if (ConcernsSections(plan->Refusal) && panel) line += "  \u2014  " + SectionsNamed(texts, *panel);
            lines << line;
        }
    }
    DrawingSurface* surface = window_.CutSurface();
    if (!panelMessages_) {
        panelMessages_ = new QListWidget(surface);
        panelMessages_->setObjectName("lstMessagesPanneau");
        panelMessages_->setStyleSheet("QListWidget { background: rgba(255, 255, 255, 230); color: #800080; }");
        panelMessages_->setFocusPolicy(Qt::NoFocus);
        // Each line whole, wrapped to the view's width: no sideways scrolling.
        panelMessages_->setWordWrap(true);
        panelMessages_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        panelMessages_->setResizeMode(QListView::Adjust);
        ApplyControlTexts(&window_, "frmPlenzor", window_.Texts());
    }
    panelMessages_->clear();
    panelMessages_->addItems(lines);
    panelMessages_->setVisible(!lines.isEmpty());
    if (!lines.isEmpty()) {
        // As high as its first four lines need once wrapped, at the foot of the view.
        const int width = std::max(200, surface->width() - 12);
        panelMessages_->setGeometry(6, 6, width, surface->height() / 3);
        panelMessages_->doItemsLayout();
        int height = 2 * panelMessages_->frameWidth() + 2;
        for (int row = 0; row < std::min(4, panelMessages_->count()); ++row)
            height += panelMessages_->visualItemRect(panelMessages_->item(row)).height();
        height = std::min(height, surface->height() / 3);
        panelMessages_->setGeometry(6, surface->height() - height - 6, width, height);
        panelMessages_->raise();
    }
    if (view3d_) view3d_->SetScene(SceneOfCut(window_.App().CurrentProject, plan, s.Cut, s.Zone()));
}

std::optional<double> CutPart::WirePoint() const {
    if (!session_) return std::nullopt;
    const CutSession& s = *session_;
    if (s.AnimationPlaying) {
        const int32_t frame = s.AnimationFrame - 2;  // the frame drawn last
        if (frame < 0 || frame >= static_cast<int32_t>(s.AnimationPoints.size())) return std::nullopt;
        const FramePoint& p = s.AnimationPoints[static_cast<size_t>(frame)];
        return s.WirePointAt(p.X, p.Y, true);
    }
    const WireState& wire = window_.Machine().Panels.Wire;
    if (!wire.Known) return std::nullopt;
    return s.WirePointAt(wire.X, wire.Y);
}

void CutPart::ShowTowers() {
    if (!session_) return;
    const std::optional<double> at = WirePoint();
    const CutPlan* plan = session_->PanelPlan();
    DrawingSurface* surface = window_.CutSurface();
    std::optional<QPointF> right;
    const WireState& wire = window_.Machine().Panels.Wire;
    if (wire.Known && !session_->AnimationPlaying && (plan || wire.RightX != wire.X || wire.RightY != wire.Y)) {
        // The machine says where the right tower is.
        right = canvas_.ToPixel(wire.RightX, wire.RightY);
    } else if (plan && at && !plan->Faces.Right.Points.empty()) {
        const SequencePoint r = PointAlong(plan->Faces.Right, *at);
        right = canvas_.ToPixel(r.X, r.Y);
        // The animation has no wire marker of its own: the left tower's shows too.
        if (session_->AnimationPlaying && !plan->Faces.Left.Points.empty()) {
            const SequencePoint l = PointAlong(plan->Faces.Left, *at);
            surface->SetMarker(canvas_.ToPixel(l.X, l.Y));
        }
    }
    surface->SetSecondMarker(right);
    if (!session_->AnimationPlaying && !window_.Machine().Panels.Wire.Known) surface->SetMarker(std::nullopt);
    if (view3d_) {
        view3d_->SetWireAt(at);
        // A procedure that follows the wire says where both towers are, in the foam or not.
        view3d_->SetWireTowers(wire.Known && !session_->AnimationPlaying
                                   ? std::optional(std::array<double, 4>{wire.X, wire.Y, wire.RightX, wire.RightY})
                                   : std::nullopt);
    }
}

void CutPart::StopKey() {
    if (!session_) return;
    if (session_->AnimationPlaying) {
        Run([](CutSession& s) { s.AnimationClicked(); });
        return;
    }
    const CutPanelState& panel = session_->Panel();
    if (panel.ReturnRunning) session_->StopRetour();
    else if (panel.Running) session_->StopClicked();
}

// Writes the difference between two panel states into the widgets. Lines without a test are set at
// each call; tested ones leave a widget untouched until its own part changes, so that values
// written elsewhere survive.
void CutPart::ShowPanel(const CutPanelState& was, const CutPanelState& now) {
    PanelWidgets& w = widgets_;
    // The tab's own widgets follow the state; those the editor, the layout or
    // the materials also write are written only when their part changed.
    if (was.TabShown != now.TabShown) {
        for (const char* name : EditingControls) w.SetVisible(name, !now.TabShown);
        w.SetVisible("chkZoomDecoupe", now.TabShown);
        w.SetVisible("cmdSimulation", now.TabShown);
    }
    if (was.ViewShown != now.ViewShown) w.SetVisible("pctDecoupe", now.ViewShown);
    if (was.ExpertOffsetText != now.ExpertOffsetText) w.SetText("lblDecalageExpert", now.ExpertOffsetText);
    w.SetText("lblDureeDecoupe", now.DurationText);
    if (was.AnimationRunning != now.AnimationRunning) {
        for (const char* name : AnimationControls) w.SetEnabled(name, !now.AnimationRunning);
        if (auto* button = w.As<QAbstractButton>("cmdSimulation")) {
            // setChecked has no effect on a button that is not checkable, so this must come first.
            button->setCheckable(true);
            button->setChecked(now.AnimationRunning);
            // While it plays, the button shows what a click does now: stop it.
            button->setIcon(Icon(now.AnimationRunning ? "player-stop" : "player-play"));
        }
    }
    w.SetVisible("pctValidationDecoupe", now.ValidationShown);
    // STOP takes the place of the cancel button and the action frame while a cut runs, and they
    // return when it ends.
    w.SetVisible("cmdAnnulerDecoupe", !now.Running);
    w.SetVisible("cmdSTOP", now.Running);
    w.SetVisible("frameAction", !now.Running);
    // The test catches both edges of a run. At the start both offset frames are hidden; at the end
    // just the one of the current mode comes back, for example frmDecalageExpert in Expert mode.
    if (was.Running != now.Running) {
        // The mode's layout owns the offset frames the rest of the time.
        const bool expert = window_.App().OperatingMode == "Expert";
        w.SetVisible("frameDecalage", !now.Running && !expert);
        w.SetVisible("frmDecalageExpert", !now.Running && expert);
        for (const char* name : RunLines) w.HoldPlace(name, now.Running);
    }
    w.SetEnabled("hscChauffePendantDecoupe", !now.HeatLocked);
    w.SetEnabled("optChauffePendantDecoupe_0", now.HeatLockEnabled);
    if (was.HeatDuringCutText != now.HeatDuringCutText) w.SetText("lblChauffePendantDecoupe", now.HeatDuringCutText);
    w.SetText("lblAvertissementDecoupe", now.WarningText);
    w.SetVisible("lblAvertissementDecoupe", now.WarningShown);
    w.SetVisible("progrbarChauffe", now.WarmUpShown);
    w.SetProgress("progrbarChauffe", now.WarmUpPercent, 100);
    // The phases are reduced to streaming or not before comparing, so a step from one streaming
    // phase to another leaves the bar and the times as they are.
    const bool streaming = Streaming(now.Phase);
    if (Streaming(was.Phase) != streaming) {
        w.SetVisible("progrbarDecoupe", streaming);
        w.SetVisible("lblTempsDecoupe", streaming);
    }
    // Progress is a fraction shown in thousandths: 0.375 sets the bar to 375 of 1000.
    if (was.Progress != now.Progress)
        w.SetProgress("progrbarDecoupe", static_cast<int>(std::lround(1000.0 * now.Progress)), 1000);
    if (was.ElapsedSeconds != now.ElapsedSeconds || was.RemainingSeconds != now.RemainingSeconds)
        if (auto* label = w.As<QLabel>("lblTempsDecoupe")) label->setText(RunTimes(now.ElapsedSeconds, now.RemainingSeconds));

    w.SetVisible("pctRepriseDecoupe", now.ResumeShown);
    w.SetText("lblNumSegmentStop", now.StopSegmentText);
    w.SetText("lblArretParBoutonStop", now.StopReasonText);
    // An empty reason hides its line instead of leaving a blank one.
    w.SetVisible("lblArretParBoutonStop", !now.StopReasonText.empty());
    // While the wire goes back, resuming or another route can no longer be chosen.
    w.SetEnabled("frameReprendre", !now.ReturnRunning);
    w.SetEnabled("frameTrajetRetour", !now.ReturnRunning);
    w.SetVisible("frameAnnulationReprise", !now.ReturnRunning);
    // Start and stop of the return share one flag, so exactly one of the two buttons is asked to
    // show.
    w.SetVisible("cmdLancerRetourApresStop", !now.ReturnRunning);
    w.SetVisible("cmdStopRetourApresReprise", now.ReturnRunning);
    w.SetVisible("progrbarRetour", now.ReturnBarShown);
    w.SetProgress("progrbarRetour", now.ReturnPercent, 100);
    if (was.StopHeatText != now.StopHeatText) w.SetText("lblChauffeStop", now.StopHeatText);
}

} // namespace plz::ui
