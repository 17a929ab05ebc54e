/*
 * Starts and stops the native library's sync and shows how far it is. A click sends a request with
 * the instrument's address, the database path, the targets and the days; progress messages come
 * back through the subscription into `_latest`, from which `_render` draws the whole dialog. A
 * command that could not be sent is stored there as a failed progress, so `_render` needs no
 * second way to show errors.
 */
#include "ui/device_home/transfer/measurement_sync.h"

#include "base/app_paths.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "services/native_data.h"
#include "state/target_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/device_home/transfer/transfer_targets_block.h"
#include "ui/device_home/transfer/transfer_widgets.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace client {

namespace {

using bindings::SyncState;

const QString kSendFailed = QStringLiteral("同步命令发送失败: ");

}  // namespace

MeasurementSync::MeasurementSync(AppServices& services, WyDeviceBloc& device, TargetBloc& targets, qreal width,
                                 QWidget* parent)
    : QWidget(parent),
      _services(services),
      _device(device),
      _frame(this, targets, services.clock(), width, l10n::AppL10n::of().syncPause(),
             l10n::AppL10n::of().syncBackground())
{
    // Made without a text, because the caption depends on the state of the sync; the `_render` at
    // the end of the constructor sets it.
    _sync = _frame.addPrimaryButton(QString());
    connect(_sync, &QPushButton::clicked, this, &MeasurementSync::_syncData);
    connect(_frame.progress->stopButton(), &QPushButton::clicked, this, &MeasurementSync::_stop);

    // Declared last and so destroyed first, the subscription ends before the members its callback
    // writes to.
    _subscription = services.nativeData().syncProgress().listen([this](const auto& pack) {
        _latest = pack.message;
        _render();
    });
    _render();
}

void MeasurementSync::_syncData()
{
    // Returns before `_latest` changes, so the result of an earlier sync stays visible behind the
    // toast.
    if (_frame.block->selection().selected().isEmpty()) {
        showToast(this, l10n::AppL10n::of().transferNoTarget(), _services.clock());
        return;
    }
    const auto& state = _device.state();
    try {
        bindings::SyncRequest request;
        // Address and port are read at each click, so a change in either counts from the next
        // start on. Like the steps below, this stands inside the `try`, and an exception shows as
        // a failed sync.
        request.baseUrl = syncBaseUrl(state.ipAddress, _services.network().get().syncPort).toString().toStdString();
        request.dbPath = AppPaths(_services.roots()).getDatabasePath(state.deviceId).toStdString();
        for (const QString& id : _frame.block->selection().selected())
            request.targetIds.push_back(id.toStdString());
        // With no range chosen the request keeps its default start and end.
        if (const auto& range = _frame.block->range()) {
            request.startTime = range->startMs;
            request.endTime = range->endMs;
        }
        const bindings::SyncCommand start{bindings::SyncCommandStart{std::move(request)}};
        if (const auto error = sendToNative([&] { _services.nativeData().send(start); }, kSendFailed))
            _fail(*error);
    } catch (const std::exception& e) {
        _fail(QString::fromUtf8(e.what()));
    }
}

// Changes nothing on screen when the command is sent; the "paused" tag waits until the library
// reports `stopped`.
void MeasurementSync::_stop()
{
    const bindings::SyncCommand stop{bindings::SyncCommandStop{}};
    if (const auto error = sendToNative([&] { _services.nativeData().send(stop); }, kSendFailed))
        _fail(*error);
}

// A command the library never took (or a request that could not be made) shows as
// the library's failure would.
void MeasurementSync::_fail(const QString& error)
{
    // This replaces the last real progress, including its percent and target. The next message
    // from the library overwrites it in turn.
    bindings::SyncProgress failed;
    failed.state = SyncState::failed;
    failed.error = error.toStdString();
    _latest = failed;
    _render();
}

// The states exclude each other, but the error is tested on its own, so its tag appears whatever
// the state is. With no message yet there are no tags and nothing counts as running.
void MeasurementSync::_render()
{
    const auto& t = l10n::AppL10n::of();
    debugLog(QStringLiteral("同步进度:") + (_latest ? QString::number(_latest->percent) : QStringLiteral("null")));
    QList<TransferTag> tags;
    if (_latest && _latest->state == SyncState::finished)
        tags.append({t.syncCompleted(), TagTone::success});
    if (_latest && _latest->state == SyncState::stopped)
        tags.append({t.syncPaused(), TagTone::neutral});
    if (_latest && _latest->error)
        tags.append({t.syncFailedWith(QString::fromStdString(*_latest->error)), TagTone::danger});
    const bool running = _latest && _latest->state == SyncState::running;
    _frame.show(tags, running);
    // Only a finished sync offers "again"; after a stop or a failure the button has its first
    // caption back.
    _sync->setText(_latest && _latest->state == SyncState::finished ? t.syncAgain() : t.syncTitle());
    if (running) {
        // The library may report progress without naming a target, and then a text without a name
        // is used. The percent is passed on unchanged in both cases.
        const auto& target = _latest->currentTarget;
        _frame.progress->setProgress(
            target ? t.syncRunning(QString::fromStdString(*target)) : t.syncRunningNoTarget(), _latest->percent);
    }
}

MeasurementSync* showMeasurementSync(QWidget* anchor, AppServices& services, WyDeviceBloc& device,
                                     TargetBloc& targets)
{
    const qreal width = transferDialogWidth(anchor);
    auto* body = new MeasurementSync(services, device, targets, width);
    showPopup(anchor, new PopupWrap(l10n::AppL10n::of().syncTitle(), body, width));
    return body;
}

MeasurementSync* openMeasurementSyncIfLocal(QWidget* anchor, AppServices& services, WyDeviceBloc& device,
                                            TargetBloc& targets)
{
    // The base address only decides whether the dialog opens; the request itself is built from the
    // `ipAddress` of the device state. `showMeasurementSync` does not make this check, so a caller
    // that uses it directly skips it.
    if (services.instrument().baseUrl().isEmpty()) {
        showToast(anchor, l10n::AppL10n::of().syncNeedsLocal(), services.clock());
        return nullptr;
    }
    return showMeasurementSync(anchor, services, device, targets);
}

}  // namespace client
