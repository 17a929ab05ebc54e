#include "ui/target_manager/m9/m9_initialization_dialog.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "services/app_services.h"
#include "state/target_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/target_manager/t8l/t8l_pictures.h"
#include "ui/target_manager/widgets/initialization_run.h"
#include "ui/target_manager/widgets/setting_card.h"
#include "view_models/target_manager/initialization_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRectF>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace client {
namespace {

const QColor kExposureAccent(0xfa, 0x8c, 0x16);
const QColor kCruiseAccent(0x16, 0x77, 0xff);
const QColor kMotorAccent(0x52, 0xc4, 0x1a);
const QString kDefaultExposureThreshold = QStringLiteral("225");

constexpr qreal kWidthShare = 0.92;
constexpr qreal kHeightShare = 0.86;
constexpr qreal kMaxWidth = 800;
constexpr qreal kMaxHeight = 1200;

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

// An icon, a label and the field, on one line.
void addRow(QVBoxLayout* into, QWidget* icon, const QString& label, QWidget* field)
{
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(plain(label, field->parentWidget()));
    row->addWidget(field, 1);
    into->addLayout(row);
}

QWidget* cardContent(QWidget* body, QVBoxLayout*& column)
{
    auto* content = new QWidget(body);
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    return content;
}

}  // namespace

InitializationState* M9InitializationDialog::createState(QObject* screen)
{
    auto* state = new InitializationState(screen);
    state->values.exposureThreshold = kDefaultExposureThreshold;
    return state;
}

M9InitializationDialog::M9InitializationDialog(DeviceScope scope, Inputs inputs, QWidget* parent)
    : QFrame(parent),
      _services(scope.services),
      _bloc(&scope.targets),
      _device(&scope.device),
      _inputs(std::move(inputs)),
      _screen(_inputs.screen),
      _state(_inputs.state)
{
    setObjectName(QStringLiteral("m9InitializationDialog"));
    setStyleSheet(QStringLiteral("#m9InitializationDialog { background: palette(base); border-radius: 16px; }"));
    addSoftShadow(this, 24);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildHeader());
    column->addWidget(_buildBody(), 1);
    column->addWidget(_buildFooter());

    connect(&scope.targets, &TargetBloc::stateChanged, this, [this] { _refreshCruiseBoxes(); });
    if (_state) {
        connect(_state, &InitializationState::initializingChanged, this, [this] { _renderStart(); });
        // Nothing to set up any more once the screen is gone.
        connect(_state, &QObject::destroyed, this, [this] { _close(); });
    }
    _refreshCruiseBoxes();
    _renderStart();
}

QSizeF M9InitializationDialog::dialogSize(QSizeF window)
{
    return {std::min(kWidthShare * window.width(), kMaxWidth), std::min(kHeightShare * window.height(), kMaxHeight)};
}

M9InitializationDialog* M9InitializationDialog::open(DeviceScope scope, Inputs inputs)
{
    QWidget* anchor = inputs.screen;
    auto* dialog = new M9InitializationDialog(scope, std::move(inputs));
    ModalOverlay::open(
        anchor, dialog,
        [](const QSize& area, QWidget*) {
            const QSizeF size = dialogSize(QSizeF(area));
            return QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size)
                .toRect();
        },
        true);
    return dialog;
}

QWidget* M9InitializationDialog::_buildHeader()
{
    const auto& t = l10n::AppL10n::of();
    const QColor brand = palette().color(QPalette::Highlight);
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("m9iHeader"));
    header->setStyleSheet(QStringLiteral("#m9iHeader { border-top-left-radius: 16px; border-top-right-radius: 16px;"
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
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    title->setFont(big);
    titles->addWidget(title);
    titles->addWidget(plain(t.m7iSubtitle(), header));
    row->addLayout(titles, 1);
    _closeButton = new QToolButton(header);
    _closeButton->setObjectName(QStringLiteral("m9iClose"));
    _closeButton->setIcon(glyphIcon(Glyph::close, 18, Qt::white));
    _closeButton->setAutoRaise(true);
    row->addWidget(_closeButton, 0, Qt::AlignTop);
    connect(_closeButton, &QToolButton::clicked, this, &M9InitializationDialog::_close);
    return header;
}

QWidget* M9InitializationDialog::_buildBody()
{
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("m9iBody"));
    body->setStyleSheet(QStringLiteral("#m9iBody { background: palette(base); }"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(_buildExposureCard(body));
    column->addWidget(_buildCruiseCard(body));
    column->addWidget(_buildMotorCard(body));
    column->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

QWidget* M9InitializationDialog::_buildExposureCard(QWidget* body)
{
    const auto& t = l10n::AppL10n::of();
    QVBoxLayout* column = nullptr;
    QWidget* content = cardContent(body, column);
    auto* levels = new QHBoxLayout;
    for (const QString& label : {t.m9iLow(), t.m9iMiddle(), t.m9iHigh()}) {
        auto* box = new QCheckBox(label, content);
        box->setEnabled(false);
        levels->addWidget(box);
        _levels.append(box);
    }
    levels->addStretch(1);
    column->addLayout(levels);
    _exposure = new QLineEdit(_state && _state->values.exposureThreshold ? *_state->values.exposureThreshold
                                                                           : kDefaultExposureThreshold,
                              content);
    _exposure->setObjectName(QStringLiteral("m9iExposure"));
    _exposure->setPlaceholderText(t.m9iExposureHint());
    addRow(column, glyphLabel(Glyph::bulb, 16, kExposureAccent, content), t.m9iExposureThreshold(), _exposure);
    connect(_exposure, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (_state)
            _state->values.exposureThreshold = text;
    });
    return buildSettingCard(content, kExposureAccent, glyphLabel(Glyph::bulb, 16, kExposureAccent, nullptr),
                            t.m9iExposureSettings());
}

QWidget* M9InitializationDialog::_buildCruiseCard(QWidget* body)
{
    const auto& t = l10n::AppL10n::of();
    QVBoxLayout* column = nullptr;
    QWidget* content = cardContent(body, column);
    _pathBox = new QComboBox(content);
    _pathBox->setObjectName(QStringLiteral("m9iPathBox"));
    _pathBox->setPlaceholderText(t.pathSelect());
    addRow(column, glyphLabel(Glyph::route, 16, kCruiseAccent, content), t.paths(), _pathBox);
    _pointBox = new QComboBox(content);
    _pointBox->setObjectName(QStringLiteral("m9iPointBox"));
    _pointBox->setPlaceholderText(t.pointSelect());
    addRow(column, glyphLabel(Glyph::location, 16, kCruiseAccent, content), t.points(), _pointBox);
    connect(_pathBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            choosePath(_pathBox->itemData(index).value<qint64>());
    });
    connect(_pointBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            choosePoint(_pointBox->itemData(index).value<qint64>());
    });
    return buildSettingCard(content, kCruiseAccent, glyphLabel(Glyph::route, 16, kCruiseAccent, nullptr),
                            t.m7bCruiseSettings());
}

QWidget* M9InitializationDialog::_buildMotorCard(QWidget* body)
{
    const auto& t = l10n::AppL10n::of();
    QVBoxLayout* column = nullptr;
    QWidget* content = cardContent(body, column);
    _directionBox = new QComboBox(content);
    _directionBox->setObjectName(QStringLiteral("m9iDirectionBox"));
    const QString kept = _state ? _state->values.direction : QString();
    for (const auto& direction : initialization::rotationDirections()) {
        _directionBox->addItem(direction.label, direction.value);
        if (direction.value == kept)
            _directionBox->setCurrentIndex(_directionBox->count() - 1);
    }
    addRow(column, glyphLabel(Glyph::refresh, 16, kMotorAccent, content), t.m7iRotationDirection(), _directionBox);
    connect(_directionBox, &QComboBox::activated, this,
            [this](int index) { chooseDirection(_directionBox->itemData(index).toString()); });

    auto* gains = new QHBoxLayout;
    auto gainField = [&](const QString& label, const QString& text, const char* name) {
        auto* box = new QFrame(content);
        box->setObjectName(QStringLiteral("m9iGainBox"));
        box->setStyleSheet(QStringLiteral("#m9iGainBox { border: 1px solid palette(mid); border-radius: 8px; }"));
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
    _gainX = gainField(t.m9iGainX(), _state ? _state->values.gainX : QString(), "m9iGainX");
    _gainY = gainField(t.m9iGainY(), _state ? _state->values.gainY : QString(), "m9iGainY");
    column->addLayout(gains);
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

QWidget* M9InitializationDialog::_buildFooter()
{
    const auto& t = l10n::AppL10n::of();
    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("m9iFooter"));
    footer->setStyleSheet(QStringLiteral("#m9iFooter { background: palette(midlight); border-bottom-left-radius: 16px;"
                                         " border-bottom-right-radius: 16px; }"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 12, 20, 12);
    _cancel = new QPushButton(t.cancel(), footer);
    _cancel->setObjectName(QStringLiteral("m9iCancel"));
    _cancel->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 8px;"
                                          " padding: 6px 12px; background: palette(base); }"));
    _start = new QPushButton(footer);
    _start->setObjectName(QStringLiteral("m9iStart"));
    _start->setDefault(true);
    _start->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 8px; padding: 6px 12px;"
                                         " background: %1; color: white; }"
                                         " QPushButton:disabled { background: palette(mid); }")
                              .arg(palette().color(QPalette::Highlight).name()));
    row->addWidget(_cancel, 1);
    row->addWidget(_start, 2);
    connect(_cancel, &QPushButton::clicked, this, &M9InitializationDialog::_close);
    connect(_start, &QPushButton::clicked, this, &M9InitializationDialog::start);
    return footer;
}

void M9InitializationDialog::_refreshCruiseBoxes()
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

void M9InitializationDialog::_renderStart()
{
    const auto& t = l10n::AppL10n::of();
    const bool busy = _state && _state->initializing();
    _start->setText(busy ? t.m7iInitializing() : t.m7iStart());
    _start->setIcon(busy ? QIcon() : glyphIcon(Glyph::check, 16, Qt::white));
    _start->setEnabled(!busy);
}

void M9InitializationDialog::choosePath(qint64 id)
{
    if (!_state)
        return;
    _state->values.path = id;
    _state->values.point.reset();
    _refreshCruiseBoxes();
}

void M9InitializationDialog::choosePoint(qint64 id)
{
    if (!_state)
        return;
    _state->values.point = id;
    _refreshCruiseBoxes();
}

void M9InitializationDialog::chooseDirection(const QString& value)
{
    debugLog(QStringLiteral("改变方向：") + value);
    if (_state && !value.isEmpty())
        _state->values.direction = value;
}

void M9InitializationDialog::start()
{
    if (!_state || _state->initializing())
        return;
    _state->setInitializing(true);
    const qint64 cameraId = _device ? _device->state().selectedCameraId : 0;
    launch(_startInitialization(_screen, QPointer<M9InitializationDialog>(this), _services, _state, _inputs.targets,
                                cameraId),
           QStringLiteral("initialization"));
}

QCoro::Task<> M9InitializationDialog::_startInitialization(QPointer<QWidget> screen,
                                                           QPointer<M9InitializationDialog> dialog,
                                                           AppServices& services,
                                                           QPointer<InitializationState> state,
                                                           QList<SameObject<Target>> targets, qint64 cameraId)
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
    initialization::InitPlan plan = initialization::planInitialization(targets, state->values, cameraId);
    WyApiClient& api = services.instrument();
    Clock& clock = services.clock();
    std::function<void()> closeDialog = [dialog] {
        if (dialog)
            dialog->_close();
    };
    // The timer hangs on the RPC client: it never touches the screen or the dialog.
    std::function<void()> pictureLater = [&api, &clock, cameraId] {
        t8l::requestPicturesLater(api, clock, kPictureDelayMs, QList<int>{static_cast<int>(cameraId)});
    };
    co_await runInitialization(services, screen, std::move(plan), std::move(closeDialog), std::move(pictureLater));
}

void M9InitializationDialog::_close()
{
    if (ModalOverlay* overlay = ModalOverlay::holding(this))
        overlay->close();
}

}  // namespace client
