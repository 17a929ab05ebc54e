/*
 * Lays out the controls for rotatable and for other models once, then lets _refresh alone decide
 * what is shown, enabled and written on the button. State changes of the holder, mode clicks,
 * language changes and the busy flag all lead there. Stepper edits go to the saver, while the
 * action button launches _startMeasurement or _stop as coroutines. Both of these keep a QPointer
 * to the panel, because it can be destroyed while a reply is out.
 */
#include "ui/device_home/measurement/measurement_start_panel.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "base/log.h"
#include "base/user_text.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/device_capabilities.h"
#include "services/app_services.h"
#include "state/wy_device_bloc.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/device_home/measurement/cruise_stepper.h"
#include "ui/device_home/measurement/measure_number_input.h"
#include "ui/device_home/measurement/measurement_stop.h"
#include "ui/device_home/schedule/schedule_rows.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr qreal kPanelWidth = 450;

QLabel* plain(l10n::Text text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    l10n::liveText(label, &QLabel::setText, text);
    return label;
}

QString buttonSheet(const QColor& fill)
{
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                          " padding: 8px 24px; }"
                          " QPushButton:disabled { background: %2; }")
        .arg(fill.name(), schedule_look::kInactiveText.name());
}

const QColor kDanger{0xE5, 0x39, 0x35};

// The style's media icon in the button's text colour.
QIcon whiteIcon(const QStyle* style, QStyle::StandardPixmap which)
{
    constexpr int kSide = 16;
    QPixmap pixmap = style->standardIcon(which).pixmap(kSide, kSide);
    QPainter painter(&pixmap);
    // SourceIn keeps the icon's transparency and replaces its colours, so the fill below whitens
    // the shape and not the whole square.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), Qt::white);
    // The painter has to let go of the pixmap before the icon takes a copy of it.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

MeasurementStartPanel::MeasurementStartPanel(WyDeviceBloc& bloc, AppServices& services, QString measureMode,
                                             int syncMeasureDuration, int roundRobinInterval, QWidget* parent)
    : QWidget(parent),
      _bloc(&bloc),
      _services(services),
      _saver(new CruiseSettingSaver(bloc, services.instrument())),
      _measureMode(std::move(measureMode)),
      _initialSyncDuration(syncMeasureDuration),
      _initialRoundRobinInterval(roundRobinInterval)
{
    auto* layout = new QVBoxLayout(this);
    // The pop-up's body leaves the margins to its content.
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(12);

    _steppersBox = new QWidget(this);
    auto* steppers = new QVBoxLayout(_steppersBox);
    steppers->setContentsMargins(0, 0, 0, 0);
    using T = l10n::AppL10n;
    // In the order of the CruiseSetting values, because labels and steppers are indexed by the
    // setting and not by the row's place in the table. A new setting needs its label at the
    // matching index.
    const l10n::Text labels[] = {&T::measureWaitAfterRotation, &T::measureTimePerCruisePoint, &T::measureMotorVelocity};
    for (const CruiseSettingRow& row : cruiseSettingRows()) {
        const auto index = static_cast<std::size_t>(row.setting);
        auto* stepper = new CruiseStepper(labels[index], row.min, row.max, row.fallback, _steppersBox);
        // Only user edits arrive here, since setValue is silent. The touched flag is raised first
        // and stays up, so an attribute set that arrives later cannot overwrite what the user
        // chose.
        connect(stepper, &CruiseStepper::valueEdited, this, [this, setting = row.setting](int value) {
            _steppersTouched = true;
            if (_saver)
                _saver->save(setting, value);
        });
        _steppers.at(index) = stepper;
        steppers->addWidget(stepper);
    }
    layout->addWidget(_steppersBox);

    _cruiseRow = new QWidget(this);
    auto* cruise = new QHBoxLayout(_cruiseRow);
    cruise->setContentsMargins(0, 0, 0, 0);
    cruise->addWidget(plain(&T::scheduleMeasurementMode, _cruiseRow), 1);
    auto* cruiseValue = plain(&T::scheduleCruise, _cruiseRow);
    cruiseValue->setObjectName(QStringLiteral("cruiseMode"));
    cruise->addWidget(cruiseValue);
    layout->addWidget(_cruiseRow);

    _modeBox = new QWidget(this);
    auto* modeLayout = new QVBoxLayout(_modeBox);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->addWidget(plain(&T::scheduleMeasurementMode, _modeBox));
    auto* options = new QHBoxLayout;
    _modes = new QButtonGroup(this);
    _syncOption = new QRadioButton(_modeBox);
    l10n::liveText(_syncOption, &QRadioButton::setText, &T::scheduleSynchronous);
    _roundRobinOption = new QRadioButton(_modeBox);
    l10n::liveText(_roundRobinOption, &QRadioButton::setText, &T::schedulePolling);
    _modes->addButton(_syncOption);
    _modes->addButton(_roundRobinOption);
    options->addWidget(_syncOption);
    options->addWidget(_roundRobinOption);
    options->addStretch(1);
    modeLayout->addLayout(options);
    // clicked and not toggled: _refresh calls setChecked, which emits toggled, and that would lead
    // back into _updateMeasureMode.
    connect(_syncOption, &QRadioButton::clicked, this, [this] { _updateMeasureMode(QString::fromLatin1(kMeasureModeSync)); });
    connect(_roundRobinOption, &QRadioButton::clicked, this,
            [this] { _updateMeasureMode(QString::fromLatin1(kMeasureModeRoundRobin)); });
    // Both inputs exist in either mode and keep their texts while hidden, as a start sends both
    // numbers.
    _duration = new MeasureNumberInput(&T::measureDuration, QString::number(syncMeasureDuration), _modeBox);
    _interval = new MeasureNumberInput(&T::measurePollInterval, QString::number(roundRobinInterval), _modeBox);
    modeLayout->addWidget(_duration);
    modeLayout->addWidget(_interval);
    layout->addWidget(_modeBox);

    _action = new QPushButton(this);
    _action->setObjectName(QStringLiteral("measureAction"));
    connect(_action, &QPushButton::clicked, this, &MeasurementStartPanel::_onAction);
    layout->addWidget(_action, 0, Qt::AlignHCenter);

    // Without an attribute set this shows the fallbacks and leaves _steppersFromAttributes false,
    // so _refresh tries again at a later state.
    _loadSteppers(bloc.state().deviceAttribute);
    connect(&bloc, &WyDeviceBloc::stateChanged, this, &MeasurementStartPanel::_refresh);
    // The panel works on the holder only: with the holder gone it has nothing to show.
    connect(&bloc, &QObject::destroyed, this, [this] {
        // When no pop-up could be closed, the panel removes itself. deleteLater puts that off
        // until the signal being handled here has returned.
        if (!closePopup(this))
            deleteLater();
    });
    l10n::followLanguage(this, [this] { _refresh(); });
}

MeasurementStartPanel::~MeasurementStartPanel()
{
    // The saver is not a child of the panel, so it must be released here. The pointer is null when
    // the holder went first and took the saver with it.
    if (_saver)
        _saver->release();
}

bool MeasurementStartPanel::_rotatable() const
{
    const bool known = _bloc && _bloc->state().deviceAttribute;
    return DeviceSpec::checkRotatable(known ? _bloc->state().deviceAttribute->model : QString());
}

// None means that no attribute set is known. Callers treat that as neither idle nor initialising,
// so the button then offers an active Stop and the mode inputs are disabled.
std::optional<WyDeviceStatus> MeasurementStartPanel::_status() const
{
    if (!_bloc || !_bloc->state().deviceAttribute)
        return std::nullopt;
    return _bloc->state().deviceAttribute->wyDeviceStatus;
}

// Goes through CruiseStepper::setValue, which reports no edit, so values loaded from the
// instrument are not saved back to it.
void MeasurementStartPanel::_loadSteppers(const std::optional<WyDeviceAttribute>& attribute)
{
    for (const CruiseSettingRow& row : cruiseSettingRows())
        stepper(row.setting)->setValue(cruiseSettingValue(row.setting, attribute));
    // Stays false after a load of mere fallbacks, which keeps the reload in _refresh open.
    _steppersFromAttributes = attribute.has_value();
}

// Derives the whole view from the holder's state, _measureMode and _busy. It may run at any time
// and as often as needed, so whoever changes one of these calls it instead of touching the
// controls.
void MeasurementStartPanel::_refresh()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    // Loads the steppers at most once from a real attribute set, and not after a user edit. Later
    // states leave them alone, so a stale state cannot undo a value whose save is still out.
    if (_bloc && !_steppersFromAttributes && !_steppersTouched && _bloc->state().deviceAttribute)
        _loadSteppers(_bloc->state().deviceAttribute);
    const std::optional<WyDeviceStatus> status = _status();
    const bool idle = status && *status == WyDeviceStatus::idle;
    const bool rotatable = _rotatable();

    _steppersBox->setVisible(rotatable);
    _cruiseRow->setVisible(rotatable);
    _modeBox->setVisible(!rotatable);
    const bool sync = _measureMode == QLatin1String(kMeasureModeSync);
    const bool roundRobin = _measureMode == QLatin1String(kMeasureModeRoundRobin);
    // The exclusive group ignores unchecking its checked button. On a change to round robin the
    // first call therefore does nothing, and the second one checks the new option and so clears
    // the old.
    _syncOption->setChecked(sync);
    _roundRobinOption->setChecked(roundRobin);
    _syncOption->setEnabled(idle);
    _roundRobinOption->setEnabled(idle);
    // Follows the mode even on rotatable models, where the hidden _modeBox keeps both inputs out
    // of sight anyway.
    _duration->setVisible(sync);
    _interval->setVisible(roundRobin);
    _duration->setEnabled(idle);
    _interval->setEnabled(idle);

    if (idle) {
        _action->setText(t.measureStart());
        _action->setIcon(whiteIcon(style(), QStyle::SP_MediaPlay));
        _action->setStyleSheet(buttonSheet(schedule_look::brand()));
    } else {
        _action->setText(t.measureStop());
        _action->setIcon(whiteIcon(style(), QStyle::SP_MediaStop));
        _action->setStyleSheet(buttonSheet(kDanger));
    }
    // An initialising instrument is not idle, so it has the Stop look from the branch above and is
    // only made inactive here.
    const bool initializing = status && *status == WyDeviceStatus::initializing;
    _action->setEnabled(!_busy && !initializing);

    // Rows may have appeared or gone, so the overlay around the panel has to be laid out again for
    // the new size.
    if (ModalOverlay* overlay = ModalOverlay::holding(this))
        overlay->relayout();
}

void MeasurementStartPanel::_updateMeasureMode(const QString& value)
{
    // An empty value keeps the current mode but still clears the messages and redraws.
    if (!value.isEmpty())
        _measureMode = value;
    // Clears the messages of both inputs, so an error from the mode just left is not there when
    // the user comes back to it.
    _duration->reset();
    _interval->reset();
    _refresh();
}

void MeasurementStartPanel::_setBusy(bool busy)
{
    _busy = busy;
    _refresh();
}

void MeasurementStartPanel::_onAction()
{
    // The status is read again at the click, so the choice rests on the holder's present state and
    // not on the button's text. An unknown status leads to a stop, as the button shows.
    const std::optional<WyDeviceStatus> status = _status();
    if (status && *status == WyDeviceStatus::idle)
        launch(_startMeasurement(), QStringLiteral("startMeasurement"));
    else if (!(status && *status == WyDeviceStatus::initializing))
        launch(_stop(), QStringLiteral("stopMeasurement"));
}

QCoro::Task<> MeasurementStartPanel::_startMeasurement()
{
    // A second start ends here while one is out. This holds because _setBusy(true) runs before the
    // first suspension.
    if (_busy)
        co_return;
    const bool rotatable = _rotatable();
    if (!rotatable) {
        // isVisibleTo(this) asks whether the input would show if the panel did, so validation also
        // works before the panel is on screen.
        MeasureNumberInput* shown = _duration->isVisibleTo(this) ? _duration
                                    : _interval->isVisibleTo(this) ? _interval
                                                                   : nullptr;
        // Only the input of the chosen mode can block a start. The message is already shown by
        // validate() when this returns.
        if (shown && !shown->validate())
            co_return;
    }
    _setBusy(true);
    // Mode and numbers are taken before the await, since the inputs may be gone after it.
    const QString mode = rotatable ? QString::fromLatin1(kMeasureModeCruise) : _measureMode;
    // Both numbers are sent in every mode. With "30" as duration, an emptied interval field and
    // starting values of 10, the call gets 30 and 10.
    const int syncDuration = parseMeasureInput(_duration->text(), _initialSyncDuration);
    const int roundRobinInterval = parseMeasureInput(_interval->text(), _initialRoundRobinInterval);
    const QPointer<MeasurementStartPanel> self(this);
    // A reference held in the coroutine's frame, so that code after the await need not read a
    // member of a panel that may be gone.
    AppServices& services = _services;
    try {
        const std::optional<ApiError> error =
            co_await services.instrument().startMeasurement(mode, syncDuration, roundRobinInterval);
        const l10n::AppL10n& t = l10n::AppL10n::of();
        // With the panel gone the outcome is dropped: there is nowhere to show it.
        if (self) {
            if (!error) {
                showToast(this, t.measureSent(), services.clock(), ToastKind::success);
            } else {
                // The instrument's own text comes first; a missing or empty one gives the general
                // failure message.
                const QString message = error->message.value_or(QString());
                showToast(this, message.isEmpty() ? t.measureFailed() : message, services.clock(), ToastKind::failure);
            }
        }
    } catch (const Cancelled&) {
        // A cancellation shows no toast and is passed on to the launcher. The busy flag is cleared
        // first, because the throw skips the end of the function.
        if (self)
            _setBusy(false);
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Start measurement  error => ") + describeError(e));
        if (self)
            showToast(this, userText(e), services.clock(), ToastKind::failure);
    }
    // Reached after success, refusal and failure alike, so the button becomes usable again in each
    // case.
    if (self)
        _setBusy(false);
}

QCoro::Task<> MeasurementStartPanel::_stop()
{
    if (!_bloc)
        co_return;
    const QPointer<MeasurementStartPanel> self(this);
    AppServices& services = _services;
    // The holder may go during this await. Passing it by reference works because stopMeasurement
    // reads it before its first suspension and not afterwards.
    const bool stopped = co_await stopMeasurement(this, *_bloc, services);
    if (!self)
        co_return;
    const l10n::AppL10n& t = l10n::AppL10n::of();
    showToast(this, stopped ? t.measureStopped() : t.measureFailed(), services.clock(),
              stopped ? ToastKind::success : ToastKind::failure);
}

MeasurementStartPanel* startMeasure(QWidget* anchor, WyDeviceBloc& bloc, AppServices& services)
{
    if (!anchor)
        return nullptr;
    // Starts in Sync mode with 10 seconds in both inputs. These are also the numbers sent for a
    // text that cannot be read.
    auto* panel = new MeasurementStartPanel(bloc, services, QString::fromLatin1(kMeasureModeSync), 10, 10);
    auto* popup = new PopupWrap(l10n::AppL10n::of().measureTitle(), panel, kPanelWidth);
    // The title above was fixed at construction; this keeps it in step with the language.
    l10n::liveText(popup->titleLabel(), &QLabel::setText, &l10n::AppL10n::measureTitle);
    showPopup(anchor, popup);
    return panel;
}

}  // namespace client
