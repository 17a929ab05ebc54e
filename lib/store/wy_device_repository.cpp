/*
 * Turns calls about saved instruments into SQL statements for the shared database and forwards a
 * few requests to the instrument. Single and batched saves share one statement and one builder for
 * its bound values, so both follow the same rules on which columns change. Attributes fetched from
 * the instrument are also written to the row's cache, which the cached read and the list query
 * draw on later. Errors of that cache end inside its own two methods; the other database methods
 * let theirs reach the awaiting caller.
 */
#include "store/wy_device_repository.h"

#include "base/log.h"
#include "instrument/rpc/common/api_error.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/device_attributes.h"
#include "store/device_database.h"
#include "store/rpc_failure.h"

namespace client {
namespace {

// The columns an update may change are chosen by flags bound as 0/1, so the statement
// text never varies with the input. A stored attribute text that is no JSON object
// (which reads as no cache anyway) is replaced by {"model": …}: json_set would fail on
// it, and with it every later save of the row.
const QString kSaveDevice = QStringLiteral(
    "INSERT INTO devices (device_id, name, entity_uuid, ip_address, port, last_seen_time, create_time, attributes)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"
    " ON CONFLICT(device_id) DO UPDATE SET"
    " entity_uuid = CASE WHEN ?9 THEN excluded.entity_uuid ELSE entity_uuid END,"
    " name = CASE WHEN ?10 THEN excluded.name ELSE name END,"
    " attributes = CASE WHEN NOT ?11 THEN attributes"
    " WHEN json_type(CASE WHEN json_valid(attributes) THEN attributes END) = 'object'"
    " THEN json_set(attributes, '$.model', ?12)"
    " ELSE json_object('model', ?12) END,"
    " ip_address = CASE WHEN ?13 THEN excluded.ip_address ELSE ip_address END,"
    " port = CASE WHEN ?14 THEN excluded.port ELSE port END,"
    " last_seen_time = CASE WHEN ?15 THEN excluded.last_seen_time ELSE last_seen_time END");

// A missing value becomes an invalid QVariant, while a present but empty string stays a string, so
// the two remain distinct in the bound list.
QVariant nullable(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

}  // namespace

// The paths and network settings are kept as members of their own, while database, api and clock
// are held by reference and must outlive the repository.
WyDeviceRepository::WyDeviceRepository(DeviceDatabase& database, WyApiClient& api, AppPaths paths,
                                       const NetworkSettings& network, Clock& clock)
    : _database(database), _api(api), _paths(std::move(paths)), _network(network), _clock(clock)
{
}

// Builds the fifteen values in the order of ?1 to ?15 in kSaveDevice: eight column values for a
// new row, then the flags and the model text that the conflict branch reads. Adding or moving an
// entry here means renumbering the statement as well.
QVariantList WyDeviceRepository::_saveValues(const DeviceSave& save) const
{
    const SaveOptions& options = save.options;
    // An empty model counts as none, otherwise an update could replace a known model with an empty
    // one.
    const bool hasModel = options.model && !options.model->isEmpty();
    QVariant attributes;
    if (hasModel) {
        Json object = Json::object();
        object["model"] = str(*options.model);
        attributes = json::dumpString(object);
    }
    // One clock reading fills both last_seen_time and create_time, so they start out equal in a
    // new row. That row gets a last_seen_time even when updateLastSeen is false, because the flag
    // guards only the update branch.
    const qint64 now = _clock.nowMs();
    // An empty address does not replace a stored one, but a given port is written without such a
    // test. With address "" and port 9000, an existing row keeps its ip_address and gets port
    // 9000.
    const bool hasAddress = options.ipAddress && !options.ipAddress->isEmpty();
    return QVariantList{save.deviceId,
                        save.name,
                        nullable(save.entityUuid),
                        options.ipAddress.value_or(_network.hotspotHost),
                        options.port.value_or(_network.hotspotPort),
                        now,
                        now,
                        attributes,
                        save.entityUuid.has_value(),
                        save.updateName,
                        hasModel,
                        hasModel ? QVariant(*options.model) : QVariant(),
                        hasAddress,
                        options.port.has_value(),
                        save.updateLastSeen};
}

// The parameters are taken by value because the coroutine may resume after the caller's arguments
// are gone; the copies live in its frame.
QCoro::Task<> WyDeviceRepository::saveDevice(QString deviceId, std::optional<QString> entityUuid, QString name,
                                             bool updateLastSeen, bool updateName, SaveOptions options)
{
    const QVariantList values =
        _saveValues(DeviceSave{deviceId, entityUuid, name, updateLastSeen, updateName, options});
    // Tasks are made before they are awaited: GCC 12 mishandles temporaries inside a
    // co_await expression.
    auto saving = _database.database().execute(kSaveDevice, values);
    co_await std::move(saving);
}

QCoro::Task<> WyDeviceRepository::saveDevices(QList<DeviceSave> saves)
{
    QList<QVariantList> rows;
    rows.reserve(saves.size());
    for (const DeviceSave& save : std::as_const(saves))
        rows.append(_saveValues(save));
    // The lambda owns the finished rows, so the work on the connection needs neither this
    // repository nor its clock.
    auto saving = _database.database().run([rows = std::move(rows)](SqliteConnection& db) {
        std::exception_ptr failure;
        db.transaction(
            [&] {
                for (const QVariantList& values : rows) {
                    // The exception is kept instead of leaving the transaction body, so the body
                    // returns normally and the transaction can commit. If the third of five rows
                    // fails, the first two stay written and the last two are not tried.
                    try {
                        db.execute(kSaveDevice, values);
                    } catch (...) {
                        failure = std::current_exception();
                        return;  // the rows before it are committed
                    }
                }
            },
            true);
        // Raised only after transaction() has returned, so the caller learns of the failure
        // without undoing the commit.
        if (failure)
            std::rethrow_exception(failure);
    });
    co_await std::move(saving);
}

// The save statement's ON CONFLICT(device_id) needs a unique index on that column, so at most one
// row can match here.
QCoro::Task<std::optional<Device>> WyDeviceRepository::getSavedDeviceById(QString deviceId)
{
    const QVariantList values{deviceId};
    auto reading =
        _database.database().query(QStringLiteral("SELECT * FROM devices WHERE device_id = ? LIMIT 1"), values);
    const auto rows = co_await std::move(reading);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return Device::fromMap(rows.first());
}

// The pin and the cached attributes are columns of the same row and go with it.
QCoro::Task<> WyDeviceRepository::deleteDevice(QString deviceId)
{
    const QVariantList values{deviceId};
    auto deleting = _database.database().execute(QStringLiteral("DELETE FROM devices WHERE device_id = ?"), values);
    const int count = co_await std::move(deleting);
    debugLog(QStringLiteral("Device deleted with id: %1").arg(count));
}

// An absent time clears the pin. A time of 0 would still count as pinned, since the list query
// tests pin_time for NULL and not for zero.
QCoro::Task<> WyDeviceRepository::updatePinTime(QString deviceId, std::optional<qint64> pinTimeMs)
{
    const QVariantList values{pinTimeMs ? QVariant(*pinTimeMs) : QVariant(), deviceId};
    auto updating =
        _database.database().execute(QStringLiteral("UPDATE devices SET pin_time = ? WHERE device_id = ?"), values);
    co_await std::move(updating);
}

// Unlike saveDevice, this changes only an existing row: with an unknown id the UPDATE matches
// nothing and creates nothing.
QCoro::Task<> WyDeviceRepository::updateName(QString deviceId, QString name)
{
    const QVariantList values{name, deviceId};
    auto updating =
        _database.database().execute(QStringLiteral("UPDATE devices SET name = ? WHERE device_id = ?"), values);
    co_await std::move(updating);
}

// "pin_time IS NULL" gives 0 for pinned rows and 1 for the others, so pinned rows sort first. Pin
// times 100, none and 200 come out as 200, 100, none.
QCoro::Task<QList<QVariantMap>> WyDeviceRepository::listSavedDevices()
{
    // A stored attribute text that is no JSON would make json_extract fail the whole
    // list; such a row reads as having no model instead.
    auto reading = _database.database().query(QStringLiteral(
        "SELECT name, device_id AS id, ip_address, entity_uuid, pin_time, port,"
        " CASE WHEN json_valid(attributes) THEN json_extract(attributes, '$.model') END AS model, create_time"
        " FROM devices"
        " ORDER BY pin_time IS NULL, pin_time DESC, last_seen_time DESC, create_time DESC"));
    co_return co_await std::move(reading);
}

// Replaces the whole attribute text, where saveDevice edits only its "model" key, and sets the
// update time in the same statement.
QCoro::Task<> WyDeviceRepository::cacheDeviceAttribute(QString deviceId, WyDeviceAttribute attribute)
{
    QString failure;
    // Serialising sits inside the try too, so a failure there is logged just like a database
    // error.
    try {
        const QVariantList values{json::dumpString(attribute.toJson()), _clock.nowMs(), deviceId};
        auto caching = _database.database().execute(
            QStringLiteral("UPDATE devices SET attributes = ?, attributes_update_time = ? WHERE device_id = ?"), values);
        const int changed = co_await std::move(caching);
        if (changed == 0)
            debugLog(QStringLiteral("Skip caching device attribute, device not found: ") + deviceId);
        co_return;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    debugLog(QStringLiteral("Error caching device attribute: ") + failure);
}

QCoro::Task<std::optional<WyDeviceAttribute>> WyDeviceRepository::getCachedDeviceAttribute(QString deviceId)
{
    try {
        const QVariantList values{deviceId};
        auto reading = _database.database().query(
            QStringLiteral("SELECT attributes FROM devices WHERE device_id = ? LIMIT 1"), values);
        const auto rows = co_await std::move(reading);
        if (rows.isEmpty())
            co_return std::nullopt;
        const QVariant value = rows.first().value(QStringLiteral("attributes"));
        // A row saved without a model has no attribute text; that ordinary case is settled here
        // and not through a parse exception.
        if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
            co_return std::nullopt;
        co_return WyDeviceAttribute::fromJson(json::parse(value.toString().toUtf8()));
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

QCoro::Task<WyDeviceAttribute> WyDeviceRepository::getDeviceAttributes(QString deviceId)
{
    QString failure;
    try {
        const DeviceAttributes attributes = co_await _api.getAttribute();
        // cacheDeviceAttribute logs its own errors, so a failing database still lets the fresh
        // attributes be returned; a failing request is what leads to the exception below.
        auto caching = cacheDeviceAttribute(deviceId, attributes.shared);
        co_await std::move(caching);
        co_return attributes.shared;
    } catch (const std::exception& e) {
        failure = describeError(e);
    }
    debugLog(failure);
    throw ApiException(QStringLiteral("Request error: ") + failure);
}

QCoro::Task<bool> WyDeviceRepository::saveDeviceAttributes(Json attributes)
{
    Json request = Json::object();
    request["method"] = "wySetAttributes";
    request["params"] = std::move(attributes);
    // A failed post throws here, before both log lines, so the request is logged only once a reply
    // exists.
    const HttpReply reply = co_await _api.postRpc(request);
    debugLog(QStringLiteral("saveDeviceAttributes-request: "), request);
    debugLog(QStringLiteral("saveDeviceAttributes: "), reply);
    co_return hasExactCodeOrSuccessInAnyCase(reply);
}

QCoro::Task<Json> WyDeviceRepository::startFactoryCalibration(FactoryCalibration calibration)
{
    const Json params = calibration.toMap();
    // Logged before the call, unlike in saveDeviceAttributes, so the parameters are on record even
    // when the request fails.
    debugLog(QStringLiteral("startFactoryCalibration param => "), params);
    Json request = Json::object();
    request["method"] = "wyFactoryCalibration";
    request["params"] = params;
    QString failure;
    try {
        const HttpReply reply = co_await _api.postRpc(request);
        debugLog(QStringLiteral("Factory calibration response: "), reply);
        co_return reply.body;
    } catch (const std::exception& e) {
        // Only the text survives: callers see an ApiException whichever standard exception the
        // request raised.
        failure = rpcFailureText(e);
    }
    throw ApiException(failure);
}

// Runs the scan directly in the caller's thread; unlike the other public methods it gives no task
// to await.
QMap<qint64, QStringList> WyDeviceRepository::loadHistoryImage(const QString& deviceId) const
{
    return _paths.scanPictures(deviceId);
}

}  // namespace client
