#pragma once

// The instrument RPC client. Every request to an instrument goes through one of these:
// an RPC {"method", "params"} travels to the local address when one is verified
// ("<baseUrl>/api/rpc"), else through the cloud relay when the user is logged in and
// the instrument has a cloud id, else fails at once with "没有可用的连接方式". The
// transport is chosen afresh for each request; nothing is retried.
//
// The app creates one for the whole run and hands it by reference to whatever talks
// to the open instrument; a screen that renames an instrument it has not opened makes
// its own, whose empty baseUrl always sends through the relay. UI thread only.
// Requests go through the shared HttpTransport under the instrument policy, its
// time-out read from the shared settings at each request.
//
// Each RPC is one row of wy_api_calls.h, sent by call(); the typed calls below are
// those rows with their parameters.
//
// Failures: a failed exchange throws TransportError, no route NoTransportError, the
// relay its own error; every failure of postRpc is written to the debug log first.
// Commands that return the reply unjudged still throw RpcRefusedError when the
// instrument explicitly refuses, so a refusal never passes for success. When the
// client is destroyed, its waits and requests end with client::Cancelled.

#include "base/json.h"
#include "base/net/http_reply.h"
#include "base/network_settings.h"
#include "instrument/rpc/cloud_connection/cloud_connection_settings_model.h"
#include "instrument/rpc/common/api_error.h"
#include "instrument/rpc/common/rpc_call.h"
#include "instrument/rpc/device_time_info.h"
#include "instrument/rpc/isp_item.h"
#include "instrument/rpc/light_list.h"
#include "instrument/rpc/measure_schedule_response.h"
#include "instrument/rpc/net_config.h"
#include "instrument/rpc/wifi_info.h"
#include "instrument/rpc/wy_test_params.h"
#include "model/device_attributes.h"
#include "model/target.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace client {

class Clock;
class HttpTransport;
class RpcRelay;

class WyApiClient final : public QObject {
    Q_OBJECT
public:
    // How long get() and post() wait for a base address when there is none.
    static constexpr qint64 kBaseUrlWaitMs = 4800;

    // `relay` may be null until the cloud login state exists (then nothing is relayed);
    // it must outlive the client or be replaced first. The transport, the settings and
    // the clock outlive the client.
    WyApiClient(HttpTransport& transport, const SharedNetworkSettings& settings, Clock& clock,
                RpcRelay* relay = nullptr, QObject* parent = nullptr);

    void setRelay(RpcRelay* relay) { _relay = relay; }

    // "http://<ip>:<port>" while a direct link is verified, else empty.
    [[nodiscard]] const QString& baseUrl() const { return _baseUrl; }
    // Sets baseUrl and emits baseUrlChanged once. Only the connection holder calls it.
    void rebase(const QString& url);

    // The cloud id of the open instrument: the relay's target. Null or empty: none.
    [[nodiscard]] const std::optional<QString>& deviceUuid() const { return _deviceUuid; }
    // Emits deviceUuidChanged when the id differs: the cloud may name an open instrument late.
    void setDeviceUuid(std::optional<QString> uuid)
    {
        if (uuid == _deviceUuid)
            return;
        _deviceUuid = std::move(uuid);
        Q_EMIT deviceUuidChanged();
    }

    // Completes at once when baseUrl is set; else at the next rebase or after 4800 ms.
    [[nodiscard]] QCoro::Task<> tryWaitBaseUrlUpdateOnce();

    // Plain requests for one of the instrument's own resources ("/api/cloud/status"):
    // after tryWaitBaseUrlUpdateOnce, to `path` at the baseUrl of that moment (with
    // none still, the request fails as a bad address). Local only, never relayed, not
    // logged here.
    [[nodiscard]] QCoro::Task<HttpReply> get(QString path);
    [[nodiscard]] QCoro::Task<HttpReply> post(QString path, Json data);

    // One RPC request map, sent unchanged; returns the reply of whichever leg carried
    // it. The reply's code is not judged here.
    [[nodiscard]] QCoro::Task<HttpReply> postRpc(Json request);

    // One row of wy_api_calls.h: sends {"method", "params"} by postRpc, writes the
    // reply to the debug log under the row's prefix, judges it and reads the value.
    template <typename Value>
    [[nodiscard]] QCoro::Task<Value> call(RpcCall<Value> row, Json params);

    // Targets, attributes, pictures.
    [[nodiscard]] QCoro::Task<QList<Target>> getTargets();
    [[nodiscard]] QCoro::Task<HttpReply> setTargets(QList<Target> targets);
    [[nodiscard]] QCoro::Task<HttpReply> addTarget(Target target);
    [[nodiscard]] QCoro::Task<HttpReply> deleteTarget(QStringList targetIds);
    [[nodiscard]] QCoro::Task<DeviceAttributes> getAttribute();
    // True when the instrument accepted; never throws.
    [[nodiscard]] QCoro::Task<bool> saveDeviceAttributes(Json attributes);
    [[nodiscard]] QCoro::Task<HttpReply> setDeviceName(QString name);
    // Asks for a fresh 640x480 picture; it arrives on the live stream, not in the reply.
    [[nodiscard]] QCoro::Task<HttpReply> getLatestPicture(int cameraId);

    // Light, imaging, test runs.
    [[nodiscard]] QCoro::Task<LightList> getInfraRedPWM();
    // A refusal throws RpcRefusedError, so a light the instrument did not take never
    // passes for set.
    [[nodiscard]] QCoro::Task<HttpReply> setInfraRedPWM(LightList lights);
    // Every camera's image settings: getAttribute asked for "isp" only.
    [[nodiscard]] QCoro::Task<QList<IspItem>> getIsp();
    // `expTime` in microseconds.
    [[nodiscard]] QCoro::Task<HttpReply> setIsp(int cameraId, int expTime, int gain);
    [[nodiscard]] QCoro::Task<HttpReply> wyTest(WyTestParams params);

    // Time and time zone.
    [[nodiscard]] QCoro::Task<GetSysTimeResponse> getSysTime();
    [[nodiscard]] QCoro::Task<SetSysTimeResponse> setSysTime(QString dateTime);
    [[nodiscard]] QCoro::Task<SetSysTimeResponse> syncSysTimeWithLocalNow();
    [[nodiscard]] QCoro::Task<SetTimeZoneResponse> setTimeZone(QString timezone);
    [[nodiscard]] QCoro::Task<GetAvailableTimezonesResponse> getAvailableTimezones();
    [[nodiscard]] QCoro::Task<HttpReply> setNtpServer(std::optional<QString> ntpServer);

    // Network and Wi-Fi. The Wi-Fi replies' and requests' passwords never reach the log.
    [[nodiscard]] QCoro::Task<GetNetConfigResponse> getNetConfig();
    [[nodiscard]] QCoro::Task<SetNetConfigResponse> setNetConfig(SetNetConfigParams params);
    [[nodiscard]] QCoro::Task<WifiInfo> getWifi();
    // The state after the change.
    [[nodiscard]] QCoro::Task<WifiInfo> setWifi(SetWifiParams params);

    // Measurement schedule: one attempt each; transport and reading failures throw,
    // the reply's code is the caller's to judge.
    [[nodiscard]] QCoro::Task<MeasureScheduleResponse> getMeasureSchedule();
    [[nodiscard]] QCoro::Task<MeasureScheduleResponse> setMeasureSchedule(MeasureSchedule schedule);
    [[nodiscard]] QCoro::Task<MeasureScheduleResponse> clearMeasureSchedule();

    // Start and stop never throw (but Cancelled): none on success, else the error with
    // the reply's or the failure's message. `measureMode` is a wire text of
    // MeasureScheduleMode; both durations in seconds go out whatever the mode.
    [[nodiscard]] QCoro::Task<std::optional<ApiError>> startMeasurement(QString measureMode, int syncMeasureDuration,
                                                                        int roundRobinInterval);
    // One camera; a whole instrument is stopped camera by camera.
    [[nodiscard]] QCoro::Task<std::optional<ApiError>> wyStopMeasure(int cameraId);
    // Wakes the instrument from low-power sleep; false only for an explicit
    // "success": false. Transport failures throw.
    [[nodiscard]] QCoro::Task<bool> wake();

    // The instrument's own HTTP resources (local only) and power.
    [[nodiscard]] QCoro::Task<HttpReply> getDeviceProfile();
    // Reads the profile first and writes {"model", "serialNumber", "manufacturer"} with
    // the instrument's own serial number and manufacturer; a null or empty model keeps
    // the instrument's. Throws when the profile cannot be read or no model is left.
    [[nodiscard]] QCoro::Task<HttpReply> setDeviceProfile(std::optional<QString> model);
    [[nodiscard]] QCoro::Task<CloudConnectionStatus> getCloudStatus();
    [[nodiscard]] QCoro::Task<CloudConnectionSettingsModel> getCloudConfig();
    [[nodiscard]] QCoro::Task<HttpReply> setCloudConfig(CloudConnectionSettingsUpdate update);
    // `duration` in seconds.
    [[nodiscard]] QCoro::Task<HttpReply> shutdown(int duration);
    [[nodiscard]] QCoro::Task<HttpReply> reboot();

    // The maker's new-platform broker: the default host of an instrument's cloud link.
    [[nodiscard]] QString newPlatformBrokerHost() const;

Q_SIGNALS:
    // Once per rebase, whatever the new address.
    void baseUrlChanged();
    void deviceUuidChanged();

private:
    [[nodiscard]] QCoro::Task<HttpReply> _sendRpc(Json request, QByteArray jsonText);
    [[nodiscard]] QCoro::Task<HttpReply> _exchange(RpcMethod method, Json params);
    [[nodiscard]] QCoro::Task<HttpReply> _send(QByteArray verb, QUrl url, QByteArray body);
    // A write whose reply the callers take as done: an explicit refusal throws
    // RpcRefusedError instead of passing for success.
    [[nodiscard]] QCoro::Task<HttpReply> _postAccepted(QString path, Json data);
    // `path` at baseUrl; a relative URL while there is none.
    [[nodiscard]] QUrl _localUrl(const QString& path) const;

    HttpTransport& _transport;
    const SharedNetworkSettings& _settings;
    Clock& _clock;
    std::optional<QString> _deviceUuid;
    QString _baseUrl;
    RpcRelay* _relay;
    // Every base-address wait sleeps with this child as its owner; rebase() deletes it
    // to end them all. Being a child, it also dies with the client.
    QPointer<QObject> _baseUrlWake;
};

template <typename Value>
QCoro::Task<Value> WyApiClient::call(RpcCall<Value> row, Json params)
{
    const RpcMethod method = row.method;
    HttpReply reply = co_await _exchange(method, std::move(params));
    co_return row.read(reply);
}

}  // namespace client
