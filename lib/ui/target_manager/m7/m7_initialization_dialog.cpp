#include "ui/target_manager/m7/m7_initialization_dialog.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "services/app_services.h"
#include "state/target_bloc.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/target_manager/m7/m7_dialog_frame.h"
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
// The M7 manager initialises the targets of its first camera only.
constexpr qint64 kInitCamera = 0;

QLabel* plain(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void fillBox(QComboBox* box, const std::vector<qint64>& ids, std::optional<qint64> shown,
             const std::function<QString(qint64)>& label)
{
    box->clear();
    int current = -1;
    for (qint64 id : ids) {
        if (shown == id)
            current = box->count();
        box->addItem(label(id), QVariant::fromValue(id));
    }
    // No entry for the value: the hint shows, the value stays.
    box->setCurrentIndex(current);
}

}  // namespace

M7InitializationDialog::M7InitializationDialog(AppServices& services, TargetBloc& bloc, Inputs inputs,
                                               QWidget* parent)
    : QFrame(parent),
      _services(services),
      _bloc(&bloc),
      _inputs(std::move(inputs)),
      _screen(_inputs.screen),
      _state(_inputs.state)
{
    setObjectName(QStringLiteral("m7InitializationDialog"));
    setStyleSheet(QStringLiteral("#m7InitializationDialog { background: palette(base); border-radius: 16px; }"));
    addSoftShadow(this, 24);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildHeader());
    column->addWidget(_buildBody(), 1);
    column->addWidget(_buildFooter());

    connect(&bloc, &TargetBloc::stateChanged, this, [this] { _refreshCruiseBoxes(); });
    if (_state) {
        connect(_state, &InitializationState::initializingChanged, this, [this] { _renderStart(); });
        // Nothing to set up any more once the screen is gone.
        connect(_state, &QObject::destroyed, this, [this] { _close(); });
    }
    _refreshCruiseBoxes();
    _renderStart();
}

M7InitializationDialog* M7InitializationDialog::open(AppServices& services, TargetBloc& bloc, Inputs inputs)
{
    QWidget* anchor = inputs.screen;
    auto* dialog = new M7InitializationDialog(services, bloc, std::move(inputs));
    m7::openDialog(anchor, dialog, true);
    return dialog;
}

QWidget* M7InitializationDialog::_buildHeader()
{
    const auto& t = l10n::AppL10n::of();
    const QColor brand = palette().color(QPalette::Highlight);
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("m7iHeader"));
    header->setStyleSheet(QStringLiteral("#m7iHeader { border-top-left-radius: 16px; border-top-right-radius: 16px;"
                                         " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1,"
                                         " stop:1 %2); } QLabel { color: white; }")
                              .arg(brand.name(), brand.lighter(130).name()));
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
    auto* title = plain(t.m7iTitle(), header);
    title->setObjectName(QStringLiteral("m7iTitle"));
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    title->setFont(big);
    titles->addWidget(title);
    titles->addWidget(plain(t.m7iSubtitle(), header));
    row->addLayout(titles, 1);
    _closeButton = new QToolButton(header);
    _closeButton->setObjectName(QStringLiteral("m7iClose"));
    _closeButton->setIcon(glyphIcon(Glyph::close, 18, Qt::white));
    _closeButton->setAutoRaise(true);
    row->addWidget(_closeButton, 0, Qt::AlignTop);
    connect(_closeButton, &QToolButton::clicked, this, &M7InitializationDialog::_close);
    return header;
}

QWidget* M7InitializationDialog::_buildBody()
{
    const auto& t = l10n::AppL10n::of();
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("m7iBody"));
    body->setStyleSheet(QStringLiteral("#m7iBody { background: palette(base); }"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto addRow = [](QVBoxLayout* into, QWidget* icon, const QString& label, QWidget* field) {
        auto* row = new QHBoxLayout;
        row->addWidget(icon);
        row->addWidget(plain(label, field->parentWidget()));
        row->addWidget(field, 1);
        into->addLayout(row);
    };

    auto* cruise = new QWidget(body);
    auto* cruiseColumn = new QVBoxLayout(cruise);
    cruiseColumn->setContentsMargins(0, 0, 0, 0);
    _pathBox = new QComboBox(cruise);
    _pathBox->setObjectName(QStringLiteral("m7iPathBox"));
    _pathBox->setPlaceholderText(t.pathSelect());
    addRow(cruiseColumn, glyphLabel(Glyph::route, 16, kCruiseAccent, cruise), t.paths(), _pathBox);
    _pointBox = new QComboBox(cruise);
    _pointBox->setObjectName(QStringLiteral("m7iPointBox"));
    _pointBox->setPlaceholderText(t.pointSelect());
    addRow(cruiseColumn, glyphLabel(Glyph::location, 16, kCruiseAccent, cruise), t.points(), _pointBox);
    column->addWidget(buildSettingCard(cruise, kCruiseAccent, glyphLabel(Glyph::route, 16, kCruiseAccent, nullptr),
                                        t.m7bCruiseSettings()));
    connect(_pathBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            choosePath(_pathBox->itemData(index).value<qint64>());
    });
    connect(_pointBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            choosePoint(_pointBox->itemData(index).value<qint64>());
    });

    auto* motor = new QWidget(body);
    auto* motorColumn = new QVBoxLayout(motor);
    motorColumn->setContentsMargins(0, 0, 0, 0);
    _directionBox = new QComboBox(motor);
    _directionBox->setObjectName(QStringLiteral("m7iDirectionBox"));
    const QString kept = _state ? _state->values.direction : QString();
    for (const auto& direction : initialization::rotationDirections()) {
        _directionBox->addItem(direction.label, direction.value);
        if (direction.value == kept)
            _directionBox->setCurrentIndex(_directionBox->count() - 1);
    }
    addRow(motorColumn, glyphLabel(Glyph::refresh, 16, kMotorAccent, motor), t.m7iRotationDirection(),
           _directionBox);
    connect(_directionBox, &QComboBox::activated, this,
            [this](int index) { chooseDirection(_directionBox->itemData(index).toString()); });

    auto* gains = new QHBoxLayout;
    auto gainField = [&](const QString& label, const QString& text, const char* name) {
        auto* box = new QFrame(motor);
        box->setObjectName(QStringLiteral("m7iGainBox"));
        box->setStyleSheet(QStringLiteral("#m7iGainBox { border: 1px solid palette(mid); border-radius: 8px; }"));
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(10, 4, 10, 4);
        line->addWidget(plain(label, box));
        auto* field = new QLineEdit(text, box);
        field->setObjectName(QString::fromLatin1(name));
        field->setFrame(false);
        line->addWidget(field, 1);
        gains->addWidget(box, 1);
        return field;
    };
    _gainX = gainField(t.m7iGainX(), _state ? _state->values.gainX : QString(), "m7iGainX");
    _gainY = gainField(t.m7iGainY(), _state ? _state->values.gainY : QString(), "m7iGainY");
    motorColumn->addLayout(gains);
    connect(_gainX, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (_state)
            _state->values.gainX = text;
    });
    connect(_gainY, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (_state)
            _state->values.gainY = text;
    });
    column->addWidget(buildSettingCard(motor, kMotorAccent, glyphLabel(Glyph::gamepad, 16, kMotorAccent, nullptr),
                                        t.m7iMotorControl()));
    column->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

QWidget* M7InitializationDialog::_buildFooter()
{
    const auto& t = l10n::AppL10n::of();
    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("m7iFooter"));
    footer->setStyleSheet(QStringLiteral("#m7iFooter { background: palette(midlight); border-bottom-left-radius: 16px;"
                                         " border-bottom-right-radius: 16px; }"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 12, 20, 12);
    _cancel = new QPushButton(t.cancel(), footer);
    _cancel->setObjectName(QStringLiteral("m7iCancel"));
    _cancel->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 8px;"
                                          " padding: 6px 12px; background: palette(base); }"));
    _start = new QPushButton(footer);
    _start->setObjectName(QStringLiteral("m7iStart"));
    _start->setDefault(true);
    _start->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 8px; padding: 6px 12px;"
                                         " background: %1; color: white; }"
                                         " QPushButton:disabled { background: palette(mid); }")
                              .arg(palette().color(QPalette::Highlight).name()));
    row->addWidget(_cancel, 1);
    row->addWidget(_start, 2);
    connect(_cancel, &QPushButton::clicked, this, &M7InitializationDialog::_close);
    connect(_start, &QPushButton::clicked, this, &M7InitializationDialog::start);
    return footer;
}

void M7InitializationDialog::_refreshCruiseBoxes()
{
    if (!_bloc || !_state)
        return;
    const auto& t = l10n::AppL10n::of();
    const auto& live = _bloc->state().targets;
    const initialization::InitValues& values = _state->values;
    fillBox(_pathBox, initialization::initPathEntries(live), values.path,
            [&t](qint64 id) { return t.pathEntry(QString::number(id)); });
    fillBox(_pointBox, initialization::initPointEntries(live, values.path), values.point,
            [&t](qint64 id) { return t.m7iPointEntry(QString::number(id)); });
}

void M7InitializationDialog::_renderStart()
{
    const auto& t = l10n::AppL10n::of();
    const bool busy = _state && _state->initializing();
    _start->setText(busy ? t.m7iInitializing() : t.m7iStart());
    _start->setIcon(busy ? QIcon() : glyphIcon(Glyph::check, 16, Qt::white));
    _start->setEnabled(!busy);
}

void M7InitializationDialog::choosePath(qint64 id)
{
    if (!_state)
        return;
    _state->values.path = id;
    _state->values.point.reset();
    _refreshCruiseBoxes();
}

void M7InitializationDialog::choosePoint(qint64 id)
{
    if (!_state)
        return;
    _state->values.point = id;
    _refreshCruiseBoxes();
}

void M7InitializationDialog::chooseDirection(const QString& value)
{
    debugLog(QStringLiteral("改变方向：") + value);
    if (_state && !value.isEmpty())
        _state->values.direction = value;
}

void M7InitializationDialog::start()
{
    if (!_state || _state->initializing())
        return;
    _state->setInitializing(true);
    launch(_startInitialization(_screen, QPointer<M7InitializationDialog>(this), _services, _state, _inputs.targets,
                                _inputs.onAccepted),
           QStringLiteral("initialization"));
}

QCoro::Task<> M7InitializationDialog::_startInitialization(QPointer<QWidget> screen,
                                                           QPointer<M7InitializationDialog> dialog,
                                                           AppServices& services,
                                                           QPointer<InitializationState> state,
                                                           QList<SameObject<Target>> targets,
                                                           std::function<void()> onAccepted)
{
    // The flag drops when the run ends, however it ends.
    struct FlagReset {
        QPointer<InitializationState> state;
        ~FlagReset()
        {
            if (state)
                state->setInitializing(false);
        }
    } reset{state};

    if (!state)
        co_return;
    initialization::InitPlan plan = initialization::planInitialization(targets, state->values, kInitCamera);
    std::function<void()> closeDialog = [dialog] {
        if (dialog)
            dialog->_close();
    };
    co_await runInitialization(services, screen, std::move(plan), std::move(closeDialog), std::move(onAccepted));
}

void M7InitializationDialog::_close()
{
    if (ModalOverlay* overlay = ModalOverlay::holding(this))
        overlay->close();
}

}  // namespace client
