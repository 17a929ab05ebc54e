#pragma once

// Saved instruments in "main.db": the row operations, the attribute cache, the three
// instrument calls whose results the store keeps or reports, and the picture scan.
// Holds no state of its own; any number of repositories share one DeviceDatabase.
// The instrument calls go to whichever instrument `api` talks to now; `deviceId`
// only names the row that caches the result. Called on the UI thread; the statements
// run on the file's worker thread.

#include "base/app_paths.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/network_settings.h"
#include "model/device.h"
#include "model/factory_calibration.h"
#include "model/wy_device_attribute.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace client {

class DeviceDatabase;
class WyApiClient;

class WyDeviceRepository final {
public:
    WyDeviceRepository(DeviceDatabase& database, WyApiClient& api, AppPaths paths, const NetworkSettings& network,
                       Clock& clock);

    struct SaveOptions {
        std::optional<QString> ipAddress;
        std::optional<QString> model;
        std::optional<qint64> port;
    };

    // One insert-or-update on the id. A new row gets the hotspot address and port when
    // none is given and the model as {"model": …}; an existing row changes only the
    // columns whose condition holds (the model through json_set, keeping the other
    // keys). Pin, create and cache times are never touched. Fails with SqliteError.
    [[nodiscard]] QCoro::Task<> saveDevice(QString deviceId, std::optional<QString> entityUuid, QString name,
                                           bool updateLastSeen, bool updateName, SaveOptions options = {});

    struct DeviceSave {
        QString deviceId;
        std::optional<QString> entityUuid;
        QString name;
        bool updateLastSeen = false;
        bool updateName = false;
        SaveOptions options;
    };
    // saveDevice for each, in order, in one transaction (one sync to disk for a whole
    // discovered list): the first that fails ends the batch, those before it stay
    // written, and its SqliteError is raised.
    [[nodiscard]] QCoro::Task<> saveDevices(QList<DeviceSave> saves);

    // Fails with SqliteError, or JsonError for a row that does not convert.
    [[nodiscard]] QCoro::Task<std::optional<Device>> getSavedDeviceById(QString deviceId);
    [[nodiscard]] QCoro::Task<> deleteDevice(QString deviceId);
    // Sets or clears (none) pin_time of that row. Fails with SqliteError.
    [[nodiscard]] QCoro::Task<> updatePinTime(QString deviceId, std::optional<qint64> pinTimeMs);
    // Stores the name as given. Fails with SqliteError.
    [[nodiscard]] QCoro::Task<> updateName(QString deviceId, QString name);

    // Every saved row as the discovery list shows it, columns name, id, ip_address,
    // entity_uuid, pin_time, port, model (the attributes' "model", null when absent)
    // and create_time: pinned rows first (newest pin first), then by last sighting and
    // creation, newest first. Fails with SqliteError.
    [[nodiscard]] QCoro::Task<QList<QVariantMap>> listSavedDevices();

    // Never inserts and never fails; a missing row or a failure is logged.
    [[nodiscard]] QCoro::Task<> cacheDeviceAttribute(QString deviceId, WyDeviceAttribute attribute);
    // Never fails: no row, no text or an unreadable text give none.
    [[nodiscard]] QCoro::Task<std::optional<WyDeviceAttribute>> getCachedDeviceAttribute(QString deviceId);

    // Asks the instrument, caches the merged set under `deviceId` and returns it. Any
    // failure throws ApiException("Request error: " + its text).
    [[nodiscard]] QCoro::Task<WyDeviceAttribute> getDeviceAttributes(QString deviceId);
    // Sends {"method": "wySetAttributes", "params": attributes} and logs the exchange;
    // true when the reply meets the rule of WyApiClient::saveDeviceAttributes ("code"
    // exactly "200", or "msg" "success" in any case). RPC failures pass on unchanged.
    [[nodiscard]] QCoro::Task<bool> saveDeviceAttributes(Json attributes);
    // Sends the calibration's parameter map; returns the reply body unjudged. A failure
    // throws ApiException carrying rpcFailureText.
    [[nodiscard]] QCoro::Task<Json> startFactoryCalibration(FactoryCalibration calibration);

    [[nodiscard]] QMap<qint64, QStringList> loadHistoryImage(const QString& deviceId) const;

private:
    [[nodiscard]] QVariantList _saveValues(const DeviceSave& save) const;

    DeviceDatabase& _database;
    WyApiClient& _api;
    AppPaths _paths;
    NetworkSettings _network;
    Clock& _clock;
};

}  // namespace client
