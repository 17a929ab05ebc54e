#pragma once

// The sync dialog: which targets and days the native data library fetches from the
// instrument's data port into its database folder. It shows the library's progress
// while open; closing it leaves the sync running, and the home screen's close stops
// it.

#include "native_bridge/native_signal_stream.h"
#include "native_bridge/signals/sync_progress.h"
#include "ui/device_home/transfer/transfer_frame.h"

#include <QWidget>

#include <optional>

class QPushButton;

namespace client {

class AppServices;
class TargetBloc;
class WyDeviceBloc;

class MeasurementSync final : public QWidget {
    Q_OBJECT
public:
    MeasurementSync(AppServices& services, WyDeviceBloc& device, TargetBloc& targets, qreal width,
                    QWidget* parent = nullptr);

    [[nodiscard]] TransferTargetsBlock* targetsBlock() const { return _frame.block; }
    [[nodiscard]] QPushButton* syncButton() const { return _sync; }
    [[nodiscard]] QWidget* settingsPanel() const { return _frame.settings; }
    [[nodiscard]] TransferProgressPanel* progressPanel() const { return _frame.progress; }
    [[nodiscard]] QStringList tagTexts() const { return _frame.tagTexts(); }

private:
    void _syncData();
    void _stop();
    void _render();
    void _fail(const QString& error);

    AppServices& _services;
    WyDeviceBloc& _device;
    std::optional<bindings::SyncProgress> _latest;
    TransferFrame _frame;
    QPushButton* _sync;
    bindings::NativeSignalSubscription _subscription;
};

MeasurementSync* showMeasurementSync(QWidget* anchor, AppServices& services, WyDeviceBloc& device,
                                     TargetBloc& targets);

// The home screen's sync button: the dialog only while the instrument client has a
// local address, else "Please connect to the device Wi-Fi before syncing data".
// Null when refused.
MeasurementSync* openMeasurementSyncIfLocal(QWidget* anchor, AppServices& services, WyDeviceBloc& device,
                                            TargetBloc& targets);

}  // namespace client
