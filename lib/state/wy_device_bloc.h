#pragma once

// The state holder of one open instrument: its attribute set and status, the chosen
// camera and its last picture, the factory calibration being edited, a loading flag
// and an error text for the views. The home screen makes one per opened instrument
// and closes it with the screen. UI thread only; see bloc.h for how events run.

#include "state/bloc.h"
#include "state/wy_device_event.h"
#include "state/wy_device_state.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace client {

class WyApiClient;
class WyDeviceRepository;

class WyDeviceBloc final : public Bloc<WyDeviceState> {
    Q_OBJECT
public:
    // The repository and the client outlive the holder.
    WyDeviceBloc(QString deviceId, QString ipAddress, WyDeviceRepository& repository, WyApiClient& api,
                 QObject* parent = nullptr);

    void add(WyDeviceEvent event);

    // Where the settings panels write the instrument's attributes.
    [[nodiscard]] WyDeviceRepository& repository() const { return _repository; }

    // The model of the current attribute set; when that is empty, the one the
    // instrument's device profile reports; else "". Never fails: a failed profile
    // request is logged and gives "".
    [[nodiscard]] QCoro::Task<QString> getDeviceModel();

Q_SIGNALS:
    void stateChanged(const client::WyDeviceState& state);

protected:
    void _announce(const WyDeviceState& state) override { Q_EMIT stateChanged(state); }

private:
    QCoro::Task<> _on(LoadDeviceAttributes event);
    QCoro::Task<> _on(LoadDeviceAttributesFromCache event);
    void _on(const UpdateDeviceAttributes& event);
    void _on(const UpdateFactoryCalibrationMode& event);
    void _on(const CalibrationRectChanged& event);
    void _on(const ReceivedWyDeviceStatusUpdate& event);
    void _on(const SelectedCameraId& event);
    void _on(const UpdateFactoryCalibration& event);
    QCoro::Task<> _on(StartFactoryCalibration event);
    void _on(const ErrorOccurred& event);
    void _on(const WyDeviceBlocClearErrorMessage& event);
    void _on(const DevicePictureUpdate& event);
    void _on(const LoadHistoryImage& event);

    WyDeviceRepository& _repository;
    WyApiClient& _api;
};

}  // namespace client
