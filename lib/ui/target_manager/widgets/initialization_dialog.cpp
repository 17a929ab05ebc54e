/*
 * Builds the initialization dialog, keeps its inputs in step with a state object owned elsewhere,
 * and launches the run. What the user picks or types goes straight into that state's values, and
 * the cruise boxes are redrawn from those values and the live targets. start() raises the state's
 * initializing flag and launches a static coroutine, which plans from the values and hands the
 * plan to runInitialization. The coroutine holds guarded pointers only, so the dialog may close
 * while the run goes on. build() has to follow construction, since the constructor creates no
 * widgets.
 */
#include "ui/target_manager/widgets/initialization_dialog.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "services/app_services.h"
#include "state/target_bloc.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/target_manager/widgets/initialization_run.h"
#include "ui/target_manager/widgets/setting_card.h"
#include "view_models/target_manager/initialization_state.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

const QColor kCruiseAccent(0x16, 0x77, 0xff);
const QColor kMotorAccent(0x52, 0xc4, 0x1a);

}  // namespace

// The screen and the state are taken from the member _inputs, because the parameter has been moved
// from by then; _inputs must therefore stay declared ahead of both.
InitializationDialog::InitializationDialog(AppServices& services, TargetBloc& bloc, Inputs inputs, Look look,
                                           QWidget* parent)
    : QFrame(parent),
      _services(services),
      _bloc(&bloc),
      _inputs(std::move(inputs)),
      _look(std::move(look)),
      _screen(_inputs.screen),
      _state(_inputs.state)
{
}

InitializationState* InitializationDialog::state() const
{
    return _state;
}

// Joins the dialog's kind and a part, so two kinds of dialog get different object names. Some
// results also go into "#name" style selectors, so the kind must be usable in a style sheet id.
QString InitializationDialog::_name(const char* part) const
{
    return _look.kind + QLatin1String(part);
}

// Call it once. The header, body and footer come first because the two refreshes at the end write
// to the boxes and the start button they create. The callback runs during this call and is not
// kept.
void InitializationDialog::build(const std::function<QWidget*(QWidget* body)>& leadingCard)
{
    const QString name = _name("InitializationDialog");
    setObjectName(name);
    // Selecting by object name keeps the rounded background on this frame; a bare rule would be
    // inherited by the child widgets.
    setStyleSheet(QStringLiteral("#%1 { background: palette(base); border-radius: 16px; }").arg(name));
    addSoftShadow(this, 24);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildHeader());
    column->addWidget(_buildBody(leadingCard), 1);
    column->addWidget(_buildFooter());

    // Targets can change while the dialog is open, so the path and point entries are rebuilt on
    // each state change.
    if (_bloc)
        connect(_bloc, &TargetBloc::stateChanged, this, [this] { _refreshCruiseBoxes(); });
    // The flag lives in the state, not in the dialog, so a dialog built while a run is on shows
    // its start button disabled from the beginning.
    if (_state) {
        connect(_state, &InitializationState::initializingChanged, this, [this] { _renderStart(); });
        // Nothing to set up any more once the screen is gone.
        connect(_state, &QObject::destroyed, this, [this] { _close(); });
    }
    _refreshCruiseBoxes();
    _renderStart();
}

QWidget* InitializationDialog::_buildHeader()
{
    const auto& t = l10n::AppL10n::of();
    const QColor brand = palette().color(QPalette::Highlight);
    const QString name = _name("iHeader");
    auto* header = new QFrame(this);
    header->setObjectName(name);
    // The QLabel rule colours every label inside the header, so the title and the subtitle need no
    // colour of their own.
    header->setStyleSheet(QStringLiteral("#%1 { border-top-left-radius: 16px; border-top-right-radius: 16px;"
                                         " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2,"
                                         " stop:1 %3); } QLabel { color: white; }")
                              .arg(name, brand.name(), brand.lighter(130).name()));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 12, 16);
    auto* icon = new QLabel(header);
    icon->setPixmap(glyphPixmap(Glyph::gear, 22, Qt::white));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(36, 36);
    icon->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 0.2); border-radius: 8px;"));
    row->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel* title = dialogTitle(t.m7iTitle(), header);
    if (_look.namedTitle)
        title->setObjectName(_name("iTitle"));
    titles->addWidget(title);
    titles->addWidget(plainLabel(t.m7iSubtitle(), header));
    row->addLayout(titles, 1);
    _closeButton = new QToolButton(header);
    _closeButton->setObjectName(_name("iClose"));
    _closeButton->setIcon(glyphIcon(Glyph::close, 18, Qt::white));
    _closeButton->setAutoRaise(true);
    row->addWidget(_closeButton, 0, Qt::AlignTop);
    connect(_closeButton, &QToolButton::clicked, this, &InitializationDialog::_close);
    return header;
}

QWidget* InitializationDialog::_buildBody(const std::function<QWidget*(QWidget* body)>& leadingCard)
{
    const QString name = _name("iBody");
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    body->setObjectName(name);
    body->setStyleSheet(QStringLiteral("#%1 { background: palette(base); }").arg(name));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    // The card is created with the body as its parent and goes above the two common ones.
    if (leadingCard)
        column->addWidget(leadingCard(body));
    column->addWidget(_buildCruiseCard(body));
    column->addWidget(_buildMotorCard(body));
    // Takes up the spare height, so the cards stay at the top when the scroll area is taller than
    // they are.
    column->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

// The two boxes are created empty here; _refreshCruiseBoxes fills them at the end of build().
QWidget* InitializationDialog::_buildCruiseCard(QWidget* body)
{
    const auto& t = l10n::AppL10n::of();
    QVBoxLayout* column = nullptr;
    QWidget* content = settingCardContent(body, column);
    _pathBox = new QComboBox(content);
    _pathBox->setObjectName(_name("iPathBox"));
    _pathBox->setPlaceholderText(t.pathSelect());
    addSettingRow(column, glyphLabel(Glyph::route, 16, kCruiseAccent, content), t.paths(), _pathBox);
    _pointBox = new QComboBox(content);
    _pointBox->setObjectName(_name("iPointBox"));
    _pointBox->setPlaceholderText(t.pointSelect());
    addSettingRow(column, glyphLabel(Glyph::location, 16, kCruiseAccent, content), t.points(), _pointBox);
    onIdChosen(_pathBox, this, [this](qint64 id) { choosePath(id); });
    onIdChosen(_pointBox, this, [this](qint64 id) { choosePoint(id); });
    return buildSettingCard(content, kCruiseAccent, glyphLabel(Glyph::route, 16, kCruiseAccent, nullptr),
                            t.m7bCruiseSettings());
}

QWidget* InitializationDialog::_buildMotorCard(QWidget* body)
{
    const auto& t = l10n::AppL10n::of();
    QVBoxLayout* column = nullptr;
    QWidget* content = settingCardContent(body, column);
    _directionBox = new QComboBox(content);
    _directionBox->setObjectName(_name("iDirectionBox"));
    const QString kept = _state ? _state->values.direction : QString();
    for (const auto& direction : initialization::rotationDirections()) {
        _directionBox->addItem(direction.label, direction.value);
        // The item just added is the last one, so for the third direction the count is 3 and the
        // index 2.
        if (direction.value == kept)
            _directionBox->setCurrentIndex(_directionBox->count() - 1);
    }
    addSettingRow(column, glyphLabel(Glyph::refresh, 16, kMotorAccent, content), t.m7iRotationDirection(),
                  _directionBox);
    // This signal comes only from the user's choice, so the preselection above does not write back
    // to the state.
    connect(_directionBox, &QComboBox::activated, this,
            [this](int index) { chooseDirection(_directionBox->itemData(index).toString()); });

    auto* gains = new QHBoxLayout;
    const QString boxName = _name("iGainBox");
    // Adds one framed label and field to the gains row and returns the field. It captures locals
    // by reference, so it must not be kept beyond this function.
    auto gainField = [&](const QString& label, const QString& text, const char* part) {
        auto* box = new QFrame(content);
        box->setObjectName(boxName);
        box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid palette(mid); border-radius: 8px; }").arg(boxName));
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(10, 4, 10, 4);
        line->addWidget(plainLabel(label, box));
        auto* field = new QLineEdit(text, box);
        field->setObjectName(_name(part));
        field->setFrame(false);
        line->addWidget(field, 1);
        gains->addWidget(box, 1);
        return field;
    };
    _gainX = gainField(_look.gainXLabel, _state ? _state->values.gainX : QString(), "iGainX");
    _gainY = gainField(_look.gainYLabel, _state ? _state->values.gainY : QString(), "iGainY");
    column->addLayout(gains);
    // Connected after the fields got their first text, so filling them does not count as an edit.
    // Each change is stored as typed, with no check here; that way the text is there again when a
    // new dialog is built on the same state.
    connect(_gainX, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (_state)
            _state->values.gainX = text;
    });
    connect(_gainY, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (_state)
            _state->values.gainY = text;
    });
    return buildSettingCard(content, kMotorAccent, glyphLabel(Glyph::gamepad, 16, kMotorAccent, nullptr),
                            t.m7iMotorControl());
}

QWidget* InitializationDialog::_buildFooter()
{
    const auto& t = l10n::AppL10n::of();
    const QString name = _name("iFooter");
    auto* footer = new QFrame(this);
    footer->setObjectName(name);
    footer->setStyleSheet(QStringLiteral("#%1 { background: palette(midlight); border-bottom-left-radius: 16px;"
                                         " border-bottom-right-radius: 16px; }")
                              .arg(name));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 12, 20, 12);
    _cancel = new QPushButton(t.cancel(), footer);
    _cancel->setObjectName(_name("iCancel"));
    _cancel->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 8px;"
                                          " padding: 6px 12px; background: palette(base); }"));
    // Created without a text: _renderStart sets the label, the icon and whether it can be pressed.
    _start = new QPushButton(footer);
    _start->setObjectName(_name("iStart"));
    _start->setDefault(true);
    _start->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 8px; padding: 6px 12px;"
                                         " background: %1; color: white; }"
                                         " QPushButton:disabled { background: palette(mid); }")
                              .arg(palette().color(QPalette::Highlight).name()));
    // The stretch factors share the width 1 to 2: of 300 px free for both buttons, cancel gets 100
    // and start 200.
    row->addWidget(_cancel, 1);
    row->addWidget(_start, 2);
    connect(_cancel, &QPushButton::clicked, this, &InitializationDialog::_close);
    connect(_start, &QPushButton::clicked, this, &InitializationDialog::start);
    return footer;
}

// Redraws both boxes from the state's values and the live targets, so the boxes themselves are
// never the source of a choice. Without a bloc or a state they stay as they are.
void InitializationDialog::_refreshCruiseBoxes()
{
    if (!_bloc || !_state)
        return;
    const auto& t = l10n::AppL10n::of();
    const auto& live = _bloc->state().targets;
    const initialization::InitValues& values = _state->values;
    fillIdBox(_pathBox, initialization::initPathEntries(live), values.path,
              [&t](qint64 id) { return t.pathEntry(QString::number(id)); });
    // The entries depend on the chosen path, so this box has to be refilled whenever the path
    // changes.
    fillIdBox(_pointBox, initialization::initPointEntries(live, values.path), values.point,
              [&t](qint64 id) { return t.m7iPointEntry(QString::number(id)); });
}

// Run at the end of build() and on each change of the flag. Without a state the button shows its
// normal text and stays enabled, but start() then returns at once.
void InitializationDialog::_renderStart()
{
    const auto& t = l10n::AppL10n::of();
    const bool busy = _state && _state->initializing();
    _start->setText(busy ? t.m7iInitializing() : t.m7iStart());
    _start->setIcon(busy ? QIcon() : glyphIcon(Glyph::check, 16, Qt::white));
    _start->setEnabled(!busy);
}

void InitializationDialog::choosePath(qint64 id)
{
    if (!_state)
        return;
    _state->values.path = id;
    // A point belongs to the path it was picked from. With path 3 and point 7 chosen, picking path
    // 4 leaves path 4 and no point, and the refresh then lists the points of path 4.
    _state->values.point.reset();
    _refreshCruiseBoxes();
}

void InitializationDialog::choosePoint(qint64 id)
{
    if (!_state)
        return;
    _state->values.point = id;
    _refreshCruiseBoxes();
}

void InitializationDialog::chooseDirection(const QString& value)
{
    debugLog(QStringLiteral("改变方向：") + value);
    // An empty value, as from an item without data, keeps the direction chosen before.
    if (_state && !value.isEmpty())
        _state->values.direction = value;
}

// Does nothing while a run is on, even one started from an earlier dialog on the same state.
void InitializationDialog::start()
{
    if (!_state || _state->initializing())
        return;
    // Raised before the launch, so a second click finds it set; the coroutine lowers it again.
    _state->setInitializing(true);
    // The camera and the accepted callback are asked of the dialog now, while it surely exists;
    // the coroutine gets the results and not the dialog's methods. Both use the same camera.
    const qint64 camera = initCamera();
    launch(_startInitialization(_screen, QPointer<InitializationDialog>(this), _services, _state, _inputs.targets,
                                camera, afterAccepted(camera)),
           QStringLiteral("initialization"));
}

// Static and fed by value, so that its frame owns copies and needs no live dialog. The services
// are the exception: they are held by reference and must outlive the run.
QCoro::Task<> InitializationDialog::_startInitialization(QPointer<QWidget> screen,
                                                         QPointer<InitializationDialog> dialog,
                                                         AppServices& services, QPointer<InitializationState> state,
                                                         QList<SameObject<Target>> targets, qint64 camera,
                                                         std::function<void()> onAccepted)
{
    // The flag drops when the run ends, however it ends.
    struct FlagReset {
        // Its own guarded pointer, because the state can be destroyed while the run is awaited.
        // Being a destructor, it covers the early return, the normal end and an exception alike;
        // without it the start button would stay disabled.
        QPointer<InitializationState> state;
        ~FlagReset()
        {
            if (state)
                state->setInitializing(false);
        }
    } reset{state};

    if (!state)
        co_return;
    // Planned before the first suspension, right after the state was found alive; the await below
    // uses the plan and not the state.
    initialization::InitPlan plan = initialization::planInitialization(targets, state->values, camera);
    // The user may have closed the dialog before the run calls this, and then it does nothing.
    std::function<void()> closeDialog = [dialog] {
        if (dialog)
            dialog->_close();
    };
    co_await runInitialization(services, screen, std::move(plan), std::move(closeDialog), std::move(onAccepted));
}

// Closes the overlay around the dialog; with no overlay it does nothing. It leaves the
// initializing flag alone, so closing during a run does not allow a second one.
void InitializationDialog::_close()
{
    if (ModalOverlay* overlay = ModalOverlay::holding(this))
        overlay->close();
}

}  // namespace client
