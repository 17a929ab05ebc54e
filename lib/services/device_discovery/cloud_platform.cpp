/*
 * Collects the pages of device entities first, then turns them one by one into devices with an id,
 * a name and a model. start() only arms the timer of the base class, whose passes run
 * _runDiscovery(). The enabled flag links stop() to a running pass: stop() clears it, and both
 * loops read it as they go round. A guard taken at the start of a pass tells after a wait whether
 * the object still exists. An id the platform lacks is filled in by _askInstrument(), which writes
 * into the record of the waiting pass.
 */
#include "services/device_discovery/cloud_platform.h"

#include "base/async.h"
#include "base/log.h"
#include "base/safe_path.h"
#include "cloud/error/thingsboard_error.h"
#include "cloud/model/entity_data_query.h"
#include "cloud/service/entity_query_service.h"
#include "cloud/thingsboard_client.h"
#include "model/device_capabilities.h"
#include "services/tb_client_service.h"

#include <memory>
#include <optional>
#include <stdexcept>

namespace client {
namespace {

constexpr qint64 kFirstPassMs = 3000;
constexpr qint64 kPassPeriodMs = 30000;
// With 120 devices a pass asks for three pages, of 50, 50 and 20.
constexpr int kPageSize = 50;

// "type" is a field of the entity itself, the other four are attributes. They come back through
// different calls, field() and _latest(), so a key moved from one list to the other must be read
// differently too.
cloud::EntityDataQuery deviceQuery(const cloud::EntityDataPageLink& link)
{
    using cloud::EntityKey;
    using cloud::EntityKeyType;
    const QList<EntityKey> fields{EntityKey(EntityKeyType::ENTITY_FIELD, QStringLiteral("type"))};
    const QList<EntityKey> latest{EntityKey(EntityKeyType::ATTRIBUTE, QStringLiteral("deviceId")),
                                  EntityKey(EntityKeyType::ATTRIBUTE, QStringLiteral("model")),
                                  EntityKey(EntityKeyType::ATTRIBUTE, QStringLiteral("deviceName")),
                                  EntityKey(EntityKeyType::ATTRIBUTE, QStringLiteral("active"))};
    auto filter = std::make_shared<const cloud::EntityTypeFilter>(cloud::EntityType::DEVICE);
    return cloud::EntityDataQuery(std::move(filter), link, fields, latest);
}

// Gives {"method":"getAttribute","params":{"keys":["deviceId","model","deviceName"]}};
// _askInstrument() reads the same three names from the answer.
QByteArray getAttributeRequest()
{
    Json request = Json::object();
    request["method"] = "getAttribute";
    request["params"]["keys"] = Json::array({"deviceId", "model", "deviceName"});
    return json::dump(request);
}

std::optional<QString> attribute(const cloud::EntityData& entity, const char* key)
{
    return entity._latest(QString::fromLatin1(key), cloud::EntityKeyType::ATTRIBUTE);
}

// Missing and "" count alike, since the platform gives an absent attribute as "".
bool isEmpty(const std::optional<QString>& text)
{
    return !text || text->isEmpty();
}

}  // namespace

// What is known of one entity so far: filled from the platform's attributes first, then completed
// by the relay answer where that is asked.
struct CloudPlatform::Found {
    std::optional<QString> deviceId;
    std::optional<QString> name;
    std::optional<QString> model;
};

CloudPlatform::CloudPlatform(Clock& clock, TbClientService& login, QObject* parent)
    : PeriodicSource(clock, QStringLiteral("CloudPlatform"), kFirstPassMs, kPassPeriodMs, parent), _login(login)
{
}

QCoro::Task<> CloudPlatform::start()
{
    _enabled = true;
    _schedulePasses();
    co_return;
}

// Clearing the flag does not break off a request under way; the pass sees it when it wakes and
// reaches its next check.
QCoro::Task<> CloudPlatform::stop()
{
    _cancelTimer();
    _busy = false;
    _enabled = false;
    co_return;
}

QCoro::Task<> CloudPlatform::_runDiscovery()
{
    if (!_login.loggedIn())
        co_return;
    // The object can be destroyed during any wait below, so the guard is tested after a wait
    // before a member is touched.
    const LifeGuard self(this);
    debugLog(QStringLiteral("loadCloudDevices-start"));
    cloud::EntityQueryService& queries = _login.client().getEntityQueryService();
    QList<cloud::EntityData> entities;
    cloud::EntityDataPageLink link(kPageSize);
    // The flag is read before each page, so a stop during one request prevents the next.
    while (_enabled) {
        std::optional<QString> failure;
        bool general = false;
        try {
            auto paging = queries.findEntityDataByQuery(deviceQuery(link));
            const cloud::PageData<cloud::EntityData> page = co_await std::move(paging);
            // Thrown inside the try on purpose of the first handler below, which passes Cancelled
            // on instead of logging it as a failed page.
            if (!self)
                throw Cancelled();
            entities.append(page.data);
            if (!page.hasNext)
                break;
            link = link.nextPageLink();
        } catch (const Cancelled&) {
            throw;
        } catch (const cloud::ThingsboardError& e) {
            // Errors with the general code go to the trace log, the others to the debug log.
            general = e.errorCode == cloud::ThingsBoardErrorCode::general;
            failure = QString::fromUtf8(e.what());
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!self)
            throw Cancelled();
        // Leaves the paging loop but not the pass: if the third of three pages fails, the 100
        // entities of the first two are still worked through.
        if (failure) {
            const QString line = QStringLiteral("请求设备列表失败:") + *failure;
            general ? traceLog(line) : debugLog(line);
            break;
        }
    }
    // A stop during the paging drops what was collected, before any instrument is asked.
    if (!_enabled)
        co_return;

    QList<DiscoveredDevice> devices;
    for (const cloud::EntityData& entity : std::as_const(entities)) {
        if (!_enabled)
            co_return;
        const QString entityId = entity.entityId().id();
        Found found{attribute(entity, "deviceId"), attribute(entity, "deviceName"), std::nullopt};
        const std::optional<QString> type = entity.field(QStringLiteral("type"));
        // The entity's type wins when it is a known model name; otherwise the "model" attribute is
        // used, which may be missing. An entity with an unknown type and model "M" is therefore
        // listed as "M".
        found.model = type && DeviceSpec::isKnownModel(*type) ? type : attribute(entity, "model");
        // A missing attribute compares unequal to the text, so such an entity counts as not active
        // and is not asked.
        const bool active = attribute(entity, "active") == QStringLiteral("true");
        if (isEmpty(found.deviceId) && active) {
            std::optional<QString> failure;
            try {
                co_await _askInstrument(entityId, found);
            } catch (const Cancelled&) {
                throw;
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
            if (!self)
                throw Cancelled();
            if (failure) {
                traceLog(QStringLiteral("loadCloudDevices-查询deviceId失败,device-uuid:") + entityId);
                traceLog(QStringLiteral("loadCloudDevices-查询deviceId失败,err:") + *failure);
                // Skips this entity only; the next ones are still looked at.
                continue;
            }
        }
        // Catches the entities that were not active and had no id, those whose instrument answered
        // without one, and ids of an unacceptable form from either origin.
        if (isEmpty(found.deviceId) || !isAcceptableDeviceId(*found.deviceId))
            continue;
        traceLog(QStringLiteral("loadCloudDevices-getAttribute-result:") + *found.deviceId + QLatin1Char(',')
                 + found.model.value_or(QStringLiteral("null")));
        DiscoveredDevice device(*found.deviceId, _clock.now());
        device.name = found.name;
        device.model = found.model;
        device.entityUuid = entityId;
        devices.append(std::move(device));
    }
    _emitDevices(devices);
    debugLog(QStringLiteral("loadCloudDevices-done-count:%1").arg(devices.size()));
}

// The id is taken by value, so this coroutine holds its own copy across the wait. The record is a
// reference into the caller's frame, which stays alive because the caller awaits this call.
QCoro::Task<> CloudPlatform::_askInstrument(QString entityId, Found& found)
{
    // The id becomes one segment of the request path. One that cannot serve as such throws here,
    // before anything is sent, and the caller skips the entity.
    const std::optional<QString> segment = safePathSegment(entityId);
    if (!segment)
        throw std::runtime_error("not a usable entity id");
    const LifeGuard self(this);
    auto asking = _login.postTwoWay(*segment, getAttributeRequest());
    const HttpReply reply = co_await std::move(asking);
    if (!self)
        throw Cancelled();
    traceLog(QStringLiteral("loadCloudDevices-getAttribute:") + reply.logText());
    std::optional<QString> deviceId;
    std::optional<QString> model;
    std::optional<QString> name;
    // A null body is let through and ends as "no id given"; any other body that is not an object
    // throws.
    if (!reply.body.is_null())
        json::expectObject(reply.body, "body");
    // The values lie two levels down, as in {"data":{"client":{"deviceId":"X"}}}. If either level
    // is absent, all three stay unset.
    const Json* data = reply.body.is_object() ? json::readObjectOpt(reply.body, "data") : nullptr;
    if (const Json* client = data ? json::readObjectOpt(*data, "client") : nullptr) {
        deviceId = json::readOpt<QString>(*client, "deviceId");
        model = json::readOpt<QString>(*client, "model");
        name = json::readOpt<QString>(*client, "deviceName");
    }
    // The platform gives an absent attribute as "": that counts as missing here too.
    found.deviceId = deviceId;
    // Name and model from the platform are kept and only gaps are filled, while the id is simply
    // replaced: this is called only when it was empty.
    if (isEmpty(found.model))
        found.model = model;
    if (isEmpty(found.name))
        found.name = name;
}

}  // namespace client
