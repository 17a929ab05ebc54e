/*
 * Shows one instrument's measurement plan and carries the user's commands to the instrument or the
 * cloud as coroutines. Loading starts a cloud read and an instrument read together, and whatever
 * arrives goes through _apply() into _status and the form. _render() then derives the status
 * strip, the warnings and the buttons from that shared state. Save, clear, stop and wake raise
 * _busy for their duration, which disables the buttons, and lower it as their last step. After an
 * await the coroutines test a LifeGuard before touching members, since the pop-up may have closed
 * meanwhile.
 */
#include "ui/device_home/schedule/measurement_schedule_panel.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/date_patterns.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "base/log.h"
#include "base/text_form.h"
#include "cloud/service/attribute_service.h"
#include "cloud/thingsboard_client.h"
#include "instrument/rpc/common/api_error.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_calls.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/device_capabilities.h"
#include "services/app_services.h"
#include "services/tb_client_service.h"
#include "state/wy_device_bloc.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/elided_label.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/device_home/schedule/measurement_schedule_form.h"
#include "ui/device_home/schedule/schedule_rows.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>
#include <vector>

namespace client {


namespace {

const QColor kDanger{0xF4, 0x43, 0x36};
const QColor kOutline{0xE0, 0xE0, 0xE0};

// The set call with its reply unread, so a refusal can be told from a reply that
// cannot be read at all; the same row as WyApiClient::setMeasureSchedule otherwise.
constexpr RpcCall<HttpReply> kSetScheduleCall{{"setMeasureSchedule", RpcJudgement::none, "setMeasureSchedule: "},
                                              &rpc_shape::mapReply};

class PanelError final : public std::runtime_error {
public:
    explicit PanelError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Used for a reply body that was judged a refusal before it was parsed, so neither member is taken
// for granted: one without a value is written as the word null.
QString refusalText(const Json& body)
{
    auto member = [&](const char* key) {
        return json::hasValue(body, key) ? valueText(body.at(key)) : QStringLiteral("null");
    };
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a percent sign and digit inside the first value would be taken for a place to fill.
    return QStringLiteral("code=%1, msg=%2").arg(member("code"), member("msg"));
}

// The same wording for a reply that could be parsed, so both kinds of refusal look alike in the
// log.
QString refusalText(const MeasureScheduleResponse& reply)
{
    return QStringLiteral("code=%1, msg=%2").arg(reply.code, reply.msg);
}

// Starts out visible; _render() decides on each pass whether the box is hidden. The text follows
// the language through liveText, so _render() never sets it.
QLabel* warningBox(l10n::Text text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    l10n::liveText(label, &QLabel::setText, text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // At most three lines.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * 3 + 16);
    // The background is the warning colour with alpha 0x26, which is 38 of 255 or about 15
    // percent, so the window shows through. HexArgb is needed to write it, as the plain name()
    // drops the alpha. The 8px padding above and below is the 16 added to the three lines of
    // height.
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; padding: 8px; }")
                             .arg(schedule_look::kWarning.darker(130).name(),
                                  QColor(schedule_look::kWarning.red(), schedule_look::kWarning.green(),
                                         schedule_look::kWarning.blue(), 0x26)
                                      .name(QColor::HexArgb)));
    return label;
}

// The disabled fill is derived from the normal one. lighter(150) multiplies the HSV value by 1.5;
// for kDanger that is 244 * 1.5 = 366, beyond 255, so QColor takes the excess out of the
// saturation and the red turns paler.
QString bigButtonStyle(const QColor& fill)
{
    return QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 10px; }"
                          "QPushButton:disabled { background: %2; }")
        .arg(fill.name(), fill.lighter(150).name());
}

// The cloud copy of the plan; none when logged out, without a cloud id, or on any failure.
QCoro::Task<std::optional<MeasureSchedule>> loadPlatformSchedule(TbClientService& tb, WyApiClient& api)
{
    // Held in a local so that the id stays in the coroutine frame while the query is suspended.
    const std::optional<QString> uuid = api.deviceUuid();
    if (!tb.loggedIn() || !uuid || uuid->isEmpty())
        co_return std::nullopt;
    try {
        co_return co_await MeasureSchedule::queryByPlatform(tb.client(), *uuid);
    } catch (const Cancelled&) {
        // Cancellation is passed on, not turned into an empty result; otherwise the caller would
        // go on as if the cloud simply had no plan.
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("读取平台定时测量快照失败: ") + describeError(e));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<MeasureSleepTelemetry>> loadPlatformSleepTelemetry(TbClientService& tb, WyApiClient& api)
{
    // Same conditions as for the plan: without a login or a cloud id no request is made and the
    // result is empty, which callers can't tell from a failed read.
    const std::optional<QString> uuid = api.deviceUuid();
    if (!tb.loggedIn() || !uuid || uuid->isEmpty())
        co_return std::nullopt;
    try {
        // Device id and keys are named locals, so they live in the coroutine frame until the reply
        // is in.
        const cloud::DeviceId device(*uuid);
        const QStringList keys = sleepTelemetryKeys();
        const cloud::TsKvEntries entries = co_await tb.client().getAttributeService().getLatestTimeseries(device, keys);
        co_return sleepTelemetryFrom(entries);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("读取低功耗遥测失败: ") + describeError(e));
    }
    co_return std::nullopt;
}

// Whether the plan now is the cloud copy.
QCoro::Task<bool> saveScheduleSnapshotToPlatform(TbClientService& tb, WyApiClient& api, MeasureSchedule plan,
                                                 QString rpcError)
{
    // rpcError is the instrument's failure that led here. It serves the log lines alone and has no
    // part in what is written.
    const std::optional<QString> uuid = api.deviceUuid();
    if (!tb.loggedIn() || !uuid || uuid->isEmpty()) {
        debugLog(QStringLiteral("定时测量RPC失败，平台快照未写入: rpcError=%1, tbDeviceUuid=%2")
                     .arg(rpcError, uuid.value_or(QStringLiteral("null"))));
        co_return false;
    }
    try {
        const cloud::DeviceId device(*uuid);
        const QString scope = QStringLiteral("SHARED_SCOPE");
        Json attributes = Json::object();
        // The whole plan goes under a single attribute key in the shared scope, so the write
        // carries the complete plan and not the changed fields.
        attributes["measureSchedule"] = plan.toJson();
        const bool written =
            co_await tb.client().getAttributeService().saveEntityAttributesV2(device, scope, std::move(attributes));
        if (!written)
            debugLog(QStringLiteral("定时测量平台快照写入失败: rpcError=") + rpcError);
        // A false from the service and an exception both end as false here, so the caller has one
        // failure to handle; the log tells them apart.
        co_return written;
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("定时测量平台快照写入异常: rpcError=%1, platformError=%2").arg(rpcError, describeError(e)));
    }
    co_return false;
}

// One camera's stop; the first failure in time is kept.
QCoro::Task<> stopCamera(WyApiClient& api, int cameraId, std::shared_ptr<std::optional<QString>> firstError)
{
    // An error returned by the instrument is recorded, not thrown, so one camera's refusal doesn't
    // keep the caller from waiting for the others. firstError is shared by these coroutines, and
    // the test for an empty value lets the earliest one stand.
    const std::optional<ApiError> error = co_await api.wyStopMeasure(cameraId);
    if (error && !*firstError)
        *firstError = QStringLiteral("cameraId=%1, message=%2")
                          .arg(QString::number(cameraId), error->message.value_or(QStringLiteral("null")));
}

}  // namespace

// Builds the loading view and the content as siblings, of which _setLoading() shows one at a time.
// The widgets must all exist before the first _render(), because it uses their pointers without a
// null check.
MeasurementSchedulePanel::MeasurementSchedulePanel(AppServices& services, const QString& model, QWidget* parent)
    : QWidget(parent), _services(services), _model(model)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 16);

    _loadingView = new QWidget(this);
    _loadingView->setFixedHeight(kLoadingHeight);
    auto* loading = new QVBoxLayout(_loadingView);
    loading->addStretch(1);
    auto* spinner = new QProgressBar(_loadingView);
    // An equal minimum and maximum of 0 puts QProgressBar in its busy state, with no percentage,
    // since the length of the load isn't known.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(120);
    loading->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* loadingText = new QLabel(_loadingView);
    l10n::liveText(loadingText, &QLabel::setText, &l10n::AppL10n::schedulePanelLoading);
    loadingText->setTextFormat(Qt::PlainText);
    loading->addWidget(loadingText, 0, Qt::AlignHCenter);
    loading->addStretch(1);
    layout->addWidget(_loadingView);

    _content = new QWidget(this);
    auto* content = new QVBoxLayout(_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);
    // Created before the status strip and the buttons because phase(), and with it _render(),
    // reads the form's values.
    _form = new MeasurementScheduleForm(model, _content);
    content->addWidget(_form);
    content->addWidget(_buildStatusStrip());
    _pausedWarning = warningBox(&l10n::AppL10n::schedulePanelPausedWarning, _content);
    _timeWarning = warningBox(&l10n::AppL10n::schedulePanelUntrustedTime, _content);
    content->addWidget(_pausedWarning);
    content->addWidget(_timeWarning);
    content->addWidget(_buildActions());
    layout->addWidget(_content);

    // A new form already holds the mode that follows the model.
    connect(_form, &MeasurementScheduleForm::valuesChanged, this, &MeasurementSchedulePanel::_render);
    connect(_form, &MeasurementScheduleForm::wakeRequested, this,
            [this] { launch(_wakeDevice(), QStringLiteral("wake device")); });

    // Runs before the queued load does, so the panel opens on the spinner and not on an empty
    // form.
    _setLoading(true);
    _render();
    // The status and next start texts are composed in _render(), so unlike the liveText labels
    // they need a new pass when the language changes.
    l10n::onLanguageChange(this, [this] { _render(); });
    // Next turn of the loop, once the opener has put the panel in its pop-up, so a
    // load that fails at once still shows its toast in the window.
    QMetaObject::invokeMethod(
        this, [this] { launch(_loadSchedule(), QStringLiteral("load timed measurement")); }, Qt::QueuedConnection);
}

QWidget* MeasurementSchedulePanel::_buildStatusStrip()
{
    auto* strip = new QFrame(_content);
    // The name lets the style rule address this frame alone; a bare QFrame rule would also put the
    // border round the labels inside, as QLabel derives from QFrame.
    strip->setObjectName(QStringLiteral("scheduleStatusStrip"));
    strip->setMinimumHeight(38);
    // One line high: the panel's spare height goes below the buttons, not into it.
    strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    strip->setStyleSheet(
        QStringLiteral("#scheduleStatusStrip { background: palette(base); border: 1px solid %1; border-radius: 8px; }")
            .arg(kOutline.name()));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    _dot = new QLabel(strip);
    _dot->setFixedSize(8, 8);
    // A shadow without offset spreads evenly and reads as a glow round the dot. _render() fetches
    // this effect from the label and casts it to this type, so replacing it with another kind of
    // effect means changing the cast too.
    auto* glow = new QGraphicsDropShadowEffect(_dot);
    glow->setBlurRadius(8);
    glow->setOffset(0, 0);
    _dot->setGraphicsEffect(glow);
    row->addWidget(_dot);
    _statusText = new ElidedLabel(strip);
    // Ignored drops the text's own width from the layout's sums. Together with the stretch of 1 it
    // takes what the other items leave and elides the rest.
    _statusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(_statusText, 1);
    // The time keeps its width; the status text gives way first.
    _nextStart = new ElidedLabel(strip);
    QFont smaller = _nextStart->font();
    // Scaled from the inherited font, not fixed: 10 points become 8.5.
    smaller.setPointSizeF(smaller.pointSizeF() * 0.85);
    _nextStart->setFont(smaller);
    _nextStart->setColor(schedule_look::kSecondaryText);
    _nextStart->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(_nextStart);
    _resume = new QPushButton(strip);
    l10n::liveText(_resume, &QPushButton::setText, &l10n::AppL10n::schedulePanelResume);
    _resume->setFlat(true);
    _resume->setCursor(Qt::PointingHandCursor);
    _resume->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; } QPushButton:disabled { color: %2; }")
                               .arg(schedule_look::brand().name(), schedule_look::kInactiveText.name()));
    // Resume has no call of its own: it sends the form's plan again through the save path, with
    // the same checks and the same fallback to the cloud.
    connect(_resume, &QPushButton::clicked, this, [this] { launch(_saveSchedule(), QStringLiteral("resume")); });
    row->addWidget(_resume);
    return strip;
}

// Stop shares the column with Save and Clear, but _render() shows either Stop alone or the other
// two, depending on whether the phase is measuring.
QWidget* MeasurementSchedulePanel::_buildActions()
{
    auto* area = new QWidget(_content);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 4, 0, 0);
    _stop = new QPushButton(glyphIcon(Glyph::stop, 18, Qt::white), QString(), area);
    l10n::liveText(_stop, &QPushButton::setText, &l10n::AppL10n::schedulePanelStop);
    _stop->setStyleSheet(bigButtonStyle(kDanger));
    connect(_stop, &QPushButton::clicked, this, [this] { launch(_stopMeasurement(), QStringLiteral("stop")); });
    column->addWidget(_stop);
    _save = new QPushButton(glyphIcon(Glyph::save, 18, Qt::white), QString(), area);
    l10n::liveText(_save, &QPushButton::setText, &l10n::AppL10n::save);
    _save->setStyleSheet(bigButtonStyle(schedule_look::brand()));
    connect(_save, &QPushButton::clicked, this, [this] { launch(_saveSchedule(), QStringLiteral("save schedule")); });
    column->addWidget(_save);
    _clear = new QPushButton(area);
    l10n::liveText(_clear, &QPushButton::setText, &l10n::AppL10n::schedulePanelClear);
    _clear->setFlat(true);
    _clear->setCursor(Qt::PointingHandCursor);
    _clear->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; } QPushButton:disabled { color: %2; }")
                              .arg(schedule_look::kSecondaryText.name(), schedule_look::kInactiveText.name()));
    connect(_clear, &QPushButton::clicked, this, &MeasurementSchedulePanel::_askClear);
    column->addWidget(_clear, 0, Qt::AlignHCenter);
    return area;
}

// Computed anew on each call from the clock, the last status, the telemetry and the form's enabled
// switch. Nothing is stored, so the phase can change between two calls merely because time has
// passed.
SchedulePhase MeasurementSchedulePanel::phase() const
{
    // Whole seconds, with the rest cut off: 12999 ms gives 12.
    const qint64 nowSeconds = _services.clock().nowMs() / 1000;
    return schedulePhase(_status, isSleepingNow(_sleepTelemetry, nowSeconds), _form->values().enabled);
}

QString MeasurementSchedulePanel::statusText() const
{
    return _statusText->text();
}

QString MeasurementSchedulePanel::nextStartText() const
{
    // isVisibleTo() asks whether the label would show if the panel did, so the answer also holds
    // before the pop-up is on screen. While loading, the hidden _content makes the result empty.
    return _nextStart->isVisibleTo(this) ? _nextStart->text() : QString();
}

QStringList MeasurementSchedulePanel::warningTexts() const
{
    QStringList shown;
    for (const QLabel* box : {_pausedWarning, _timeWarning}) {
        // isHidden() looks at the box's own flag and not at its parents, so a warning already
        // counts while the loading view still covers the content.
        if (!box->isHidden())
            shown << box->text();
    }
    return shown;
}

// The one place that turns the members into visible state. It may be called at any time after
// construction and sets each widget both ways, so no caller has to undo an earlier state.
void MeasurementSchedulePanel::_render()
{
    const SchedulePhase now = phase();
    const QColor color = schedulePhaseColor(now);
    _dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(color.name()));
    // The static cast relies on _buildStatusStrip() having put exactly this effect on the dot.
    static_cast<QGraphicsDropShadowEffect*>(_dot->graphicsEffect())->setColor(color);
    _statusText->setText(scheduleStatusText(now, _status));
    const std::optional<QString> next = nextStartLabel(now, _status, _sleepTelemetry, displayLanguage());
    _nextStart->setText(next ? l10n::AppL10n::of().schedulePanelNextStart(*next) : QString());
    _nextStart->setHidden(!next);
    // Without a status, as after a cloud load or the defaults, nothing is known about a pause or
    // the instrument's clock, so Resume and both warnings stay hidden.
    const bool paused = _status && _status->manualPaused;
    _resume->setHidden(!paused);
    _resume->setEnabled(!_busy);
    _pausedWarning->setHidden(!paused);
    _timeWarning->setHidden(!_status || _status->timeTrusted);
    const bool measuring = now == SchedulePhase::measuring;
    _stop->setHidden(!measuring);
    _stop->setEnabled(!_busy);
    _save->setHidden(measuring);
    _save->setEnabled(!_busy);
    _clear->setHidden(measuring);
    _clear->setEnabled(!_busy);
    _form->setBusy(_busy);
    // Comes last because the rows hidden or shown above change the panel's height. During
    // construction the panel isn't in an overlay yet, and the step is skipped.
    if (ModalOverlay* overlay = ModalOverlay::holding(this))
        overlay->relayout();
}

void MeasurementSchedulePanel::_apply(const MeasureSchedule& plan, std::optional<MeasureScheduleStatus> status)
{
    // Set before the form takes the plan, so a _render() triggered by the form's valuesChanged
    // already sees the new status. An empty status replaces the old one and thereby takes down its
    // warnings and Resume.
    _status = std::move(status);
    _form->applySchedule(plan);
    // Needed even if the plan alters no form value, because the status may still have changed.
    _render();
}

void MeasurementSchedulePanel::_setLoading(bool loading)
{
    _loading = loading;
    _loadingView->setHidden(!loading);
    _content->setHidden(loading);
    if (ModalOverlay* overlay = ModalOverlay::holding(this))
        overlay->relayout();
}

void MeasurementSchedulePanel::_finishLoading()
{
    // Called for each answer that is applied. The first one reveals the content; a second finds
    // _loading false and leaves the view as it is.
    if (_loading)
        _setLoading(false);
}

void MeasurementSchedulePanel::_setBusy(bool busy)
{
    _busy = busy;
    _render();
}

void MeasurementSchedulePanel::_toast(const QString& text)
{
    showToast(this, text, _services.clock());
}

// If the cloud answers first, its plan is shown without a status and the instrument's answer later
// replaces plan and status. If the instrument answers first, the cloud plan is dropped. The
// defaults and the failure toast come when both reads are over and neither set applied.
QCoro::Task<> MeasurementSchedulePanel::_loadSchedule()
{
    const LifeGuard alive(this);
    _setLoading(true);
    // Shared with both reads, so a read can still set its flag if the panel has gone in the
    // meantime.
    auto flags = std::make_shared<LoadFlags>();
    // Tasks start at once: the two reads and the telemetry run side by side.
    QCoro::Task<> cloudRead = _loadCloudCopy(flags);
    QCoro::Task<> deviceRead = _loadDeviceCopy(flags);
    // Not awaited: slow telemetry must not hold back the content or the defaults. It updates the
    // strip by itself when it arrives.
    launch(_loadSleepTelemetry(), QStringLiteral("low-power telemetry"));
    // Awaiting one after the other costs no time, as both already run; the point is to get past
    // here only when both have ended.
    co_await std::move(cloudRead);
    co_await std::move(deviceRead);
    if (flags->applied || !alive)
        co_return;
    _apply(defaultSchedulePlan(_form->rotatable()), std::nullopt);
    _finishLoading();
    _toast(l10n::AppL10n::of().schedulePanelLoadFailed());
}

QCoro::Task<> MeasurementSchedulePanel::_loadCloudCopy(std::shared_ptr<LoadFlags> flags)
{
    const LifeGuard alive(this);
    const std::optional<MeasureSchedule> plan =
        co_await loadPlatformSchedule(_services.tbClient(), _services.instrument());
    if (!plan)
        co_return;
    // Set even when the plan won't be shown, because it tells _loadSchedule() that an answer came
    // and the defaults aren't wanted.
    flags->applied = true;
    debugLog(QStringLiteral("平台加载定时测量成功"));
    if (!alive || flags->deviceAnswered)
        co_return;
    // An error while showing the cloud plan is logged here, so it doesn't break off
    // _loadSchedule(), which still has the instrument's read to wait for.
    try {
        _apply(*plan, std::nullopt);
        _finishLoading();
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("平台加载定时测量失败: ") + describeError(e));
    }
}

QCoro::Task<> MeasurementSchedulePanel::_loadDeviceCopy(std::shared_ptr<LoadFlags> flags)
{
    const LifeGuard alive(this);
    WyApiClient& api = _services.instrument();
    std::optional<MeasureScheduleResponse> reply;
    try {
        reply = co_await api.getMeasureSchedule();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("rpc 加载定时测量失败: ") + describeError(e));
        // Both flags stay false, so a cloud plan may stand; with none, _loadSchedule() falls back
        // to the defaults.
        co_return;
    }
    flags->applied = true;
    // Set before the panel is updated, so a cloud plan that comes in later sees it and steps
    // aside.
    flags->deviceAnswered = true;
    if (!alive)
        co_return;
    // The load takes whatever the instrument holds, whatever its code says.
    _apply(reply->data.schedule, reply->data.status);
    _finishLoading();
}

QCoro::Task<> MeasurementSchedulePanel::_loadSleepTelemetry()
{
    const LifeGuard alive(this);
    std::optional<MeasureSleepTelemetry> telemetry =
        co_await loadPlatformSleepTelemetry(_services.tbClient(), _services.instrument());
    if (!alive)
        co_return;
    // An empty result is stored too: after a failed read, the sleep state from an earlier load no
    // longer counts.
    _sleepTelemetry = std::move(telemetry);
    _render();
}

// Serves both Save and Resume. The outcome is sorted into accepted, refused or unreachable first,
// and the panel is updated afterwards; only unreachable leads to a cloud write.
QCoro::Task<> MeasurementSchedulePanel::_saveSchedule()
{
    if (_busy || !_form->validate())
        co_return;
    const std::optional<MeasureSchedule> built = _form->buildSchedule();
    if (!built)
        co_return;
    const l10n::AppL10n& t = l10n::AppL10n::of();
    const ScheduleFormValues& values = _form->values();
    // A plan can pass validate() and still have an empty list where the chosen mode needs entries.
    // These two checks stop it before _busy is set, so returning needs no cleanup.
    if (values.windowPreset == WindowPreset::custom && built->windows.isEmpty()) {
        _toast(t.schedulePanelAddWindow());
        co_return;
    }
    if (values.triggerType == MeasureScheduleTriggerType::times && built->trigger.times.isEmpty()) {
        _toast(t.schedulePanelAddFixedTime());
        co_return;
    }
    const LifeGuard alive(this);
    WyApiClient& api = _services.instrument();
    TbClientService& tb = _services.tbClient();
    // One fixed plan for both the instrument call and the possible cloud copy, so the two can't
    // differ.
    const MeasureSchedule plan = *built;
    _setBusy(true);

    std::optional<QString> unreachable;  // the error when the instrument did not take part
    std::optional<QString> refused;
    std::optional<MeasureScheduleResponse> accepted;
    try {
        Json params = Json::object();
        params["schedule"] = plan.toJson();
        const HttpReply reply = co_await api.call(kSetScheduleCall, std::move(params));
        // Judged on the raw reply, before parsing. A refusal need not carry a readable plan, and
        // if parsing it threw, it would land in unreachable and cause the cloud write that a
        // refusal must not have.
        if (isExplicitRefusal(reply)) {
            refused = refusalText(rpc_shape::body(reply));
        } else {
            // A body that can't be parsed throws into the handler below and counts as unreachable.
            // A readable one still has to pass the success test, or it becomes a refusal.
            MeasureScheduleResponse read = MeasureScheduleResponse::fromRpcJson(rpc_shape::body(reply));
            if (isMeasureScheduleResponseSuccess(read))
                accepted = std::move(read);
            else
                refused = refusalText(read);
        }
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        unreachable = describeError(e);
    }

    if (accepted) {
        if (!alive)
            co_return;
        // Shows the plan from the reply, not the one sent, so the form matches what the instrument
        // reports it holds.
        _apply(accepted->data.schedule, accepted->data.status);
        _toast(t.schedulePanelSuccessful());
    } else if (refused) {
        // The instrument said no: keeping a cloud copy would show a plan it never took.
        debugLog(QStringLiteral("保存定时测量RPC失败: ") + *refused);
        if (!alive)
            co_return;
        _toast(t.schedulePanelFailed());
    } else {
        debugLog(QStringLiteral("保存定时测量RPC失败: ") + *unreachable);
        // Runs before the LifeGuard test on purpose of order: the write needs nothing from the
        // panel, so it still takes place if the pop-up was closed while the instrument call was
        // failing.
        const bool copied = co_await saveScheduleSnapshotToPlatform(tb, api, plan, *unreachable);
        if (!alive)
            co_return;
        if (copied) {
            // The instrument sent no new status, so the last known one is kept beside the new
            // plan.
            _apply(plan, _status);
            _toast(t.schedulePanelSuccessful());
        } else {
            _toast(t.schedulePanelFailed());
        }
    }
    // Reached by the accepted, refused and unreachable branches alike while the panel lives; a new
    // branch must get here too, or the buttons stay disabled.
    _setBusy(false);
}

void MeasurementSchedulePanel::_askClear()
{
    if (_busy)
        return;
    const l10n::AppL10n& t = l10n::AppL10n::of();
    // The dialog's callback runs later, when the panel may be gone; the guarded pointer is then
    // null and nothing is launched.
    QPointer<MeasurementSchedulePanel> panel(this);
    ConfirmRequest ask;
    ask.danger = true;
    ask.confirmText = t.confirm();
    ask.retranslate = [](ConfirmRequest& r) {
        const l10n::AppL10n& t = l10n::AppL10n::of();
        r.title = t.schedulePanelClearTitle();
        r.message = t.schedulePanelClearText();
        r.confirmText = t.confirm();
    };
    // Called once by hand to fill in the title and message, so their text is defined in one place
    // for the first showing and for a language change.
    ask.retranslate(ask);
    ConfirmDialog::ask(this, ask, [panel] {
        if (panel)
            launch(panel->_clearSchedule(), QStringLiteral("clear schedule"));
    });
}

QCoro::Task<> MeasurementSchedulePanel::_clearSchedule()
{
    const LifeGuard alive(this);
    WyApiClient& api = _services.instrument();
    const l10n::AppL10n& t = l10n::AppL10n::of();
    _setBusy(true);
    std::optional<QString> failure;
    std::optional<MeasureScheduleResponse> reply;
    try {
        reply = co_await api.clearMeasureSchedule();
        // A reply that reports no success is put into failure just like an exception, so one test
        // below covers both.
        if (!isMeasureScheduleResponseSuccess(*reply))
            failure = refusalText(*reply);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = describeError(e);
    }
    // Logged before the LifeGuard test, so the failure is on record even when there is no panel
    // left to show a toast.
    if (failure)
        debugLog(QStringLiteral("清除定时测量失败: ") + *failure);
    if (!alive)
        co_return;
    if (failure) {
        _toast(t.schedulePanelFailed());
    } else {
        // With failure empty, the call returned without throwing, so reply holds a value here.
        _apply(reply->data.schedule, reply->data.status);
        _toast(t.schedulePanelSuccessful());
    }
    _setBusy(false);
}

// Stops the cameras side by side, reports one combined result, then loads afresh, because the stop
// calls return no new plan or status to show.
QCoro::Task<> MeasurementSchedulePanel::_stopMeasurement()
{
    if (_busy)
        co_return;
    const LifeGuard alive(this);
    WyApiClient& api = _services.instrument();
    const l10n::AppL10n& t = l10n::AppL10n::of();
    _setBusy(true);
    auto firstError = std::make_shared<std::optional<QString>>();
    std::vector<QCoro::Task<>> calls;
    const int cameras = DeviceSpec::getCameraCount(_model);
    // Camera ids count from 0: two cameras give the calls for 0 and 1. Each call is under way as
    // soon as it is pushed, so the loop after this one merely collects the results.
    for (int id = 0; id < cameras; ++id)
        calls.push_back(stopCamera(api, id, firstError));
    for (QCoro::Task<>& call : calls)
        co_await std::move(call);
    if (*firstError)
        debugLog(QStringLiteral("停止测量失败: ") + **firstError);
    if (!alive)
        co_return;
    _toast(*firstError ? t.schedulePanelFailed() : t.schedulePanelSuccessful());
    // Awaited with _busy still set, so no other command can start until the state after the stop
    // has been loaded. It runs after a failed stop as well, since some cameras may have stopped.
    co_await _loadSchedule();
    if (!alive)
        co_return;
    _setBusy(false);
}

QCoro::Task<> MeasurementSchedulePanel::_wakeDevice()
{
    if (_busy)
        co_return;
    const LifeGuard alive(this);
    WyApiClient& api = _services.instrument();
    const l10n::AppL10n& t = l10n::AppL10n::of();
    _setBusy(true);
    // Three outcomes: true, false, or empty when the call threw. The toast treats the last two as
    // failure, and the log line marks the thrown one.
    std::optional<bool> woke;
    try {
        woke = co_await api.wake();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("唤醒设备失败: ") + describeError(e));
    }
    if (!alive)
        co_return;
    _toast(woke.value_or(false) ? t.schedulePanelSuccessful() : t.schedulePanelFailed());
    _setBusy(false);
}

// The panel queues its load for the next turn of the event loop, so the caller gets the pointer
// before any request has gone out.
MeasurementSchedulePanel* showMeasurementSchedulePanel(QWidget* anchor, AppServices& services, WyDeviceBloc& device)
{
    const auto& attribute = device.state().deviceAttribute;
    auto* panel = new MeasurementSchedulePanel(services, attribute ? attribute->model : QString());
    auto* popup = new PopupWrap(l10n::AppL10n::of().schedulePanelTitle(), panel, MeasurementSchedulePanel::kWidth);
    l10n::liveText(popup->titleLabel(), &QLabel::setText, &l10n::AppL10n::schedulePanelTitle);
    showPopup(anchor, popup, true);
    return panel;
}

}  // namespace client
