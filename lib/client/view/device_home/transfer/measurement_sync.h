#pragma once

// The sync dialog: which targets and days the native data library fetches from the
// instrument's data port into its database folder. It shows the library's progress
// while open; closing it leaves the sync running, and the home screen's close stops
// it.

#include "src/bindings/native_signal_stream.h"
#include "src/bindings/signals/sync_progress.h"

#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace client {

class AppServices;
class TargetBloc;
class TransferProgressPanel;
class TransferTargetsBlock;
class WyDeviceBloc;

class MeasurementSync final : public QWidget {
    Q_OBJECT
public:
    MeasurementSync(AppServices& services, WyDeviceBloc& device, TargetBloc& targets, qreal width,
                    QWidget* parent = nullptr);

    [[nodiscard]] TransferTargetsBlock* targetsBlock() const { return _block; }
    [[nodiscard]] QPushButton* syncButton() const { return _sync; }
    [[nodiscard]] QWidget* settingsPanel() const { return _settings; }
    [[nodiscard]] TransferProgressPanel* progressPanel() const { return _progress; }
    [[nodiscard]] QStringList tagTexts() const;

private:
    void _syncData();
    void _stop();
    void _render();
    void _fail(const QString& error);

    AppServices& _services;
    WyDeviceBloc& _device;
    std::optional<bindings::SyncProgress> _latest;
    QVBoxLayout* _tags;
    TransferTargetsBlock* _block;
    QPushButton* _sync;
    QWidget* _settings;
    TransferProgressPanel* _progress;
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
