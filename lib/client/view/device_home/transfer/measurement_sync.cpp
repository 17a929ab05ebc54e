/*
 * Shows the panel that syncs measurements from an instrument into its local database. A start
 * command carries the instrument's address, the database path, the targets and an optional time
 * range; progress messages come back through a subscription, are kept as the latest one and drive
 * the view. Failures to send are stored as a failed message and drawn the same way. The panel can
 * be opened directly or through a check that an instrument address is set.
 */
#include "client/view/device_home/transfer/measurement_sync.h"

#include "client/api/wy_api_client.h"
#include "client/bloc/target_bloc.h"
#include "client/bloc/wy_device_bloc.h"
#include "client/common/app_paths.h"
#include "client/common/log.h"
#include "client/services/app_services.h"
#include "client/services/native_data.h"
#include "client/view/components/popup_wrap.h"
#include "client/view/components/toast.h"
#include "client/view/device_home/transfer/transfer_targets_block.h"
#include "client/view/device_home/transfer/transfer_widgets.h"
#include "src/l10n/gen/app_l10n.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace client {

using bindings::SyncState;

MeasurementSync::MeasurementSync(AppServices& services, WyDeviceBloc& device, TargetBloc& targets, qreal width,
                                 QWidget* parent)
    : QWidget(parent), _services(services), _device(device)
{
    const auto& t = l10n::AppL10n::of();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 16);
    layout->setSpacing(12);
    _tags = new QVBoxLayout;
    _tags->setSpacing(6);
    layout->addLayout(_tags);

    _settings = new QWidget(this);
    auto* settings = new QVBoxLayout(_settings);
    settings->setContentsMargins(0, 0, 0, 0);
    settings->setSpacing(10);
    _block = new TransferTargetsBlock(transferTargetIds(targets), services.clock(), width, _settings);
    settings->addWidget(_block);
    settings->addSpacing(8);
    // Made without text, because the label depends on the sync state; the render at the end of the
    // constructor sets it.
    _sync = new QPushButton(_settings);
    _sync->setDefault(true);
    _sync->setMinimumHeight(44);
    _sync->setCursor(Qt::PointingHandCursor);
    connect(_sync, &QPushButton::clicked, this, &MeasurementSync::_syncData);
    settings->addWidget(_sync);
    layout->addWidget(_settings);

    _progress = new TransferProgressPanel(t.syncPause(), t.syncBackground(), this);
    // The button reads as a pause, but what it sends is the stop command; a stopped state is then
    // shown as paused.
    connect(_progress->stopButton(), &QPushButton::clicked, this, &MeasurementSync::_stop);
    connect(_progress->backgroundButton(), &QPushButton::clicked, this, [this] { closePopup(this); });
    layout->addWidget(_progress);

    // Set up after the widgets exist, as the callback renders into them. Held in a member because
    // the callback refers to this panel.
    _subscription = services.nativeData().syncProgress().listen([this](const auto& pack) {
        _latest = pack.message;
        _render();
    });
    _render();
}

QStringList MeasurementSync::tagTexts() const
{
    return transferTagTexts(_tags);
}

// With no target selected it shows a toast and sends nothing. The button and progress view change
// on the reply, not here.
void MeasurementSync::_syncData()
{
    if (_block->selection().selected().isEmpty()) {
        showToast(this, l10n::AppL10n::of().transferNoTarget(), _services.clock());
        return;
    }
    // Read at the click, so the request uses the address and device id of that moment, not those
    // from when the panel opened.
    const auto& state = _device.state();
    try {
        bindings::SyncRequest request;
        // Joins the instrument's address with the sync port from the network settings. An
        // exception here or below lands in the handler, like one from sending.
        request.baseUrl = syncBaseUrl(state.ipAddress, _services.network().get().syncPort).toString().toStdString();
        request.dbPath = AppPaths(_services.roots()).getDatabasePath(state.deviceId).toStdString();
        for (const QString& id : _block->selection().selected())
            request.targetIds.push_back(id.toStdString());
        // Left out when no range is chosen, so the request keeps its default start and end.
        if (const auto& range = _block->range()) {
            request.startTime = range->startMs;
            request.endTime = range->endMs;
        }
        _services.nativeData().send(bindings::SyncCommandStart{std::move(request)});
    } catch (const std::exception& e) {
        _fail(QString::fromUtf8(e.what()));
    }
}

// Leaves the stored progress untouched; the view changes when the library reports a new state.
void MeasurementSync::_stop()
{
    try {
        _services.nativeData().send(bindings::SyncCommandStop{});
    } catch (const std::exception& e) {
        _fail(QString::fromUtf8(e.what()));
    }
}

// A command the library never took shows as its failure would.
void MeasurementSync::_fail(const QString& error)
{
    debugLog(QStringLiteral("同步命令发送失败: ") + error);
    // Fills in state and error alone; the other fields keep their defaults until a real message
    // replaces this one.
    bindings::SyncProgress failed;
    failed.state = SyncState::failed;
    failed.error = error.toStdString();
    _latest = failed;
    _render();
}

// Works from the latest message alone, so the same message gives the same view however often this
// runs.
void MeasurementSync::_render()
{
    const auto& t = l10n::AppL10n::of();
    // Logged on each render, with "null" before the first message.
    debugLog(QStringLiteral("同步进度:") + (_latest ? QString::number(_latest->percent) : QStringLiteral("null")));
    QList<TransferTag> tags;
    if (_latest && _latest->state == SyncState::finished)
        tags.append({t.syncCompleted(), TagTone::success});
    if (_latest && _latest->state == SyncState::stopped)
        tags.append({t.syncPaused(), TagTone::neutral});
    // Tests for an error text, whatever the state says.
    if (_latest && _latest->error)
        tags.append({t.syncFailedWith(QString::fromStdString(*_latest->error)), TagTone::danger});
    showTransferTags(_tags, tags);

    const bool running = _latest && _latest->state == SyncState::running;
    _settings->setVisible(!running);
    _progress->setVisible(running);
    // Offers to sync again after a finished run; a paused or failed one gets the plain title back.
    _sync->setText(_latest && _latest->state == SyncState::finished ? t.syncAgain() : t.syncTitle());
    if (running) {
        // The target may be absent while running, and then the text without a name is used.
        const auto& target = _latest->currentTarget;
        _progress->setProgress(target ? t.syncRunning(QString::fromStdString(*target)) : t.syncRunningNoTarget(),
                               _latest->percent);
    }
}

MeasurementSync* showMeasurementSync(QWidget* anchor, AppServices& services, WyDeviceBloc& device,
                                     TargetBloc& targets)
{
    // Shared by the body and its popup, so the two fit.
    const qreal width = transferDialogWidth(anchor);
    auto* body = new MeasurementSync(services, device, targets, width);
    showPopup(anchor, new PopupWrap(l10n::AppL10n::of().syncTitle(), body, width));
    return body;
}

MeasurementSync* openMeasurementSyncIfLocal(QWidget* anchor, AppServices& services, WyDeviceBloc& device,
                                            TargetBloc& targets)
{
    // An empty address means there is no instrument to sync from. The user gets a toast and the
    // caller gets null, so check the result before using it.
    if (services.instrument().baseUrl().isEmpty()) {
        showToast(anchor, l10n::AppL10n::of().syncNeedsLocal(), services.clock());
        return nullptr;
    }
    return showMeasurementSync(anchor, services, device, targets);
}

}  // namespace client
