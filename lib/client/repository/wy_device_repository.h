#pragma once

// Saved instruments in "main.db": the row operations, the attribute cache, the three
// instrument calls whose results the store keeps or reports, and the picture scan.
// Holds no state of its own; any number of repositories share one DeviceDatabase.
// The instrument calls go to whichever instrument `api` talks to now; `deviceId`
// only names the row that caches the result. UI thread only.

#include "client/common/app_paths.h"
#include "client/common/clock.h"
#include "client/common/json.h"
#include "client/common/network_settings.h"
#include "client/model/device.h"
#include "client/model/factory_calibration.h"
#include "client/model/wy_device_attribute.h"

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
    // keys). Pin, create and cache times are never touched. Throws SqliteError.
    void saveDevice(const QString& deviceId, const std::optional<QString>& entityUuid, const QString& name,
                    bool updateLastSeen, bool updateName, const SaveOptions& options = {});

    // Throws SqliteError, or JsonError for a row that does not convert.
    [[nodiscard]] std::optional<Device> getSavedDeviceById(const QString& deviceId);
    void deleteDevice(const QString& deviceId);

    // Never inserts and never throws; a missing row or a failure is logged.
    void cacheDeviceAttribute(const QString& deviceId, const WyDeviceAttribute& attribute);
    // Never throws: no row, no text or an unreadable text give none.
    [[nodiscard]] std::optional<WyDeviceAttribute> getCachedDeviceAttribute(const QString& deviceId);

    // Asks the instrument, caches the merged set under `deviceId` and returns it. Any
    // failure throws ApiException("Request error: " + its text).
    [[nodiscard]] QCoro::Task<WyDeviceAttribute> getDeviceAttributes(QString deviceId);
    // Sends {"method": "wySetAttributes", "params": attributes}; the reply's code is
    // not judged. RPC failures pass on unchanged.
    [[nodiscard]] QCoro::Task<> saveDeviceAttributes(Json attributes);
    // Sends the calibration's parameter map; returns the reply body unjudged. A failure
    // throws ApiException carrying rpcFailureText.
    [[nodiscard]] QCoro::Task<Json> startFactoryCalibration(FactoryCalibration calibration);

    [[nodiscard]] QMap<qint64, QStringList> loadHistoryImage(const QString& deviceId) const;

private:
    DeviceDatabase& _database;
    WyApiClient& _api;
    AppPaths _paths;
    NetworkSettings _network;
    Clock& _clock;
};

}  // namespace client
