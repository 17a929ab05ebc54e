// The heartbeat's probes: the instrument at its local address, the instrument
// through the cloud relay, and what a good answer refreshes.

#include "base/log.h"
#include "base/login_state.h"
#include "base/net/http_transport.h"
#include "base/safe_path.h"
#include "base/text_form.h"
#include "cloud/model/entity_data_query.h"
#include "cloud/service/entity_query_service.h"
#include "cloud/thingsboard_client.h"
#include "instrument/instrument_address.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/rpc_relay.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/device_attributes.h"
#include "model/reported_device_id.h"
#include "model/scale_converter.h"
#include "state/web_socket_bloc.h"
#include "state/wy_device_bloc.h"
#include "store/wy_device_repository.h"

#include <QPointer>
#include <QUrl>

#include <stdexcept>

namespace client {
namespace {

// The body both probes send, {"method":"getAttribute","params":{}}, so the local and the relayed
// answer can go through the same _updateAttributes().
QByteArray getAttributeRequest()
{
    Json request = Json::object();
    request["method"] = "getAttribute";
    request["params"] = Json::object();
    return json::dump(request);
}

// Only the first page is asked for; _findCloudId() then looks for the exact name among these at
// most 10 entries.
constexpr int kLookupPageSize = 10;

}  // namespace

QCoro::Task<std::optional<Device>> WebSocketBloc::_savedRow()
{
    // The repository outlives the holder, so its reading may finish after the holder is gone. The
    // guard is tested before control goes back to a caller that would touch members.
    const QPointer<WebSocketBloc> self(this);
    auto reading = _links.repository.getSavedDeviceById(_device.state().deviceId);
    std::optional<Device> row = co_await std::move(reading);
    if (!self)
        throw Cancelled();
    co_return row;
}

// Probes the current address and, if that fails, reads the saved row and probes once more, but
// only when the row names another address. The second call passes allowReload = false, which ends
// the recursion: at most two probes, whose time-outs add up to 2 × (4800 + 4800) = 19200 ms, below
// kRunningCheckWaitMs.
QCoro::Task<WebSocketBloc::LocalResult> WebSocketBloc::_updateAttributesViaDevice(bool allowReload)
{
    const LocalResult first = co_await _probeLocal();
    if (first == LocalResult::success || !allowReload)
        co_return first;
    if (!co_await _reloadDirectAddressFromRepository())
        co_return first;
    const LocalResult second = co_await _updateAttributesViaDevice(false);
    // Silence at the new address must not hide that a wrong instrument answered at the old one. A
    // success at the second address still wins, and a mismatch there is returned as it is.
    if (first == LocalResult::idMismatch && second == LocalResult::transportFailure)
        co_return LocalResult::idMismatch;
    co_return second;
}

// Asks the instrument for its attributes and compares the id it reports with the expected one. A
// match points the RPC client here and a mismatch takes the address away; a transport failure
// leaves the client's address as it was, so the caller decides what silence means.
QCoro::Task<WebSocketBloc::LocalResult> WebSocketBloc::_probeLocal()
{
    const QString base = instrumentUrl(QStringLiteral("http"), _ipAddress, _port).toString();
    OutgoingRequest request;
    request.method = "POST";
    request.url = instrumentUrl(QStringLiteral("http"), _ipAddress, _port, QStringLiteral("/api/rpc"));
    request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    request.body = getAttributeRequest();
    HttpPolicy policy = instrumentPolicy(_links.settings.get());
    policy.connectTimeoutMs = kProbeConnectTimeoutMs;
    policy.replyTimeoutMs = kProbeReplyTimeoutMs;

    std::optional<QString> found;
    Json data;
    try {
        // Owned by this holder: destroyed meanwhile, the wait throws Cancelled.
        const HttpReply reply = co_await _links.transport.send(std::move(request), policy, this);
        // Reading the answer stays inside the try, so an exception thrown while taking it apart
        // counts as a transport failure too. An answer without a data object leaves data null and
        // does not by itself fail the probe.
        found = reportedDeviceId(reply.body);
        if (const Json* object = json::readObjectOpt(reply.body, "data"))
            data = *object;
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        traceLog(QStringLiteral("WebSocketBloc: 心跳检查错误 : ") + base + QStringLiteral("/api/rpc , ") + describeError(e));
        co_return LocalResult::transportFailure;
    }
    const QString& expected = _device.state().deviceId;
    // An answer that names no id is treated like a wrong id: something replied, but nothing shows
    // it is the expected instrument.
    if (!found) {
        debugLog(QStringLiteral("WebSocketBloc: 验证设备id失败，为避免损坏数据，断开本地网络连接设备"));
        _rebase(QString());
        co_return LocalResult::idMismatch;
    }
    if (*found != expected) {
        debugLog(QStringLiteral("WebSocketBloc: 设备id对不上，为避免损坏数据，断开本地网络连接设备，期望的设备id: ") + expected
                 + QStringLiteral(" ， 实际连接的设备id: ") + *found);
        _rebase(QString());
        co_return LocalResult::idMismatch;
    }
    _rebase(base);
    _updateAttributes(data);
    co_return LocalResult::success;
}

// Takes over the saved address and tells whether it differs from the one in use; without a
// difference a second probe would only repeat the first. A failed read, or a row lacking either ip
// or port, keeps the current pair.
QCoro::Task<bool> WebSocketBloc::_reloadDirectAddressFromRepository()
{
    std::optional<Device> row;
    try {
        row = co_await _savedRow();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        debugLog(QStringLiteral("_reloadDirectAddressFromRepository:加载设备信息失败"));
        co_return false;
    }
    if (!row || !row->ipAddress || !row->port)
        co_return false;
    // Compared before the members are overwritten. A new port alone is enough: the same ip with
    // 8080 in place of 80 gives true.
    const bool changed = *row->ipAddress != _ipAddress || *row->port != _port;
    _ipAddress = *row->ipAddress;
    _port = *row->port;
    co_return changed;
}

// Refreshes the attributes through the relay in three steps: find the cloud id (saved row first,
// then a lookup by name), give it to the RPC client, post the request. Failures other than
// Cancelled are logged and become false, including the exceptions thrown in here.
QCoro::Task<bool> WebSocketBloc::_updateAttributesViaPlatform()
{
    if (!_links.login.value())
        co_return false;
    const QPointer<WebSocketBloc> self(this);
    const QString deviceId = _device.state().deviceId;
    try {
        const std::optional<Device> row = co_await _savedRow();
        if (!row)
            throw std::runtime_error("未能从数据库中找到设备信息");
        QString cloudId = row->entityUuid.value_or(QString());
        // A missing and an empty saved id are alike: both lead to the lookup.
        if (cloudId.isEmpty()) {
            const std::optional<QString> found = co_await _findCloudId();
            if (!found) {
                debugLog(QStringLiteral("WebSocketBloc: 未找到平台设备(deviceName=") + deviceId + QStringLiteral(")"));
                // Whatever cloud id the client held belongs to no instrument known here.
                _setCloudId(std::nullopt);
                co_return false;
            }
            cloudId = *found;
            debugLog(QStringLiteral("成功查询设备 ") + deviceId + QStringLiteral(" 的云平台id: ") + cloudId);
            _setCloudId(cloudId);
            // A closed holder writes nothing to the repository. While open, the found id is saved
            // for later checks; if saving throws, this check ends as false although the client
            // already has the id.
            if (!isClosed()) {
                auto saving = _links.repository.saveDevice(deviceId, cloudId, row->name, false, false);
                co_await std::move(saving);
                if (!self)
                    throw Cancelled();
            }
        } else {
            // Set on every check: relayed commands never go to an instrument opened before.
            _setCloudId(cloudId);
        }
        // The relay gets the id only in the form safePathSegment() returns; an id it turns down
        // ends the check before a request is made.
        const std::optional<QString> segment = safePathSegment(cloudId);
        if (!segment)
            throw std::runtime_error("unusable cloud id: " + cloudId.toStdString());
        QByteArray body = getAttributeRequest();
        auto posting = _links.relay.postTwoWay(*segment, std::move(body));
        const HttpReply reply = co_await std::move(posting);
        if (!self)
            throw Cancelled();
        // Stricter than the local probe: here the data object is required, and an answer without
        // it fails the check.
        const Json& data = json::readObject(json::expectObject(reply.body, "reply"), "data");
        _updateAttributes(data);
        traceLog(QStringLiteral("WebSocketBloc: 通过云端更新设备状态成功"));
        co_return true;
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        traceLog(QStringLiteral("WebSocketBloc: 更新设备状态失败: ") + describeError(e));
    }
    co_return false;
}

// Looks the instrument up in the cloud by its device id, which is the entity's name there.
// Exceptions of the query pass to _updateAttributesViaPlatform(), which logs them and returns
// false.
QCoro::Task<std::optional<QString>> WebSocketBloc::_findCloudId()
{
    const QPointer<WebSocketBloc> self(this);
    const QString deviceId = _device.state().deviceId;
    auto filter = std::make_shared<cloud::EntityNameFilter>(cloud::EntityType::DEVICE, deviceId);
    QList<cloud::EntityKey> fields{cloud::EntityKey(cloud::EntityKeyType::ENTITY_FIELD, QStringLiteral("name"))};
    cloud::EntityDataQuery query(std::move(filter), cloud::EntityDataPageLink(kLookupPageSize, 0), std::move(fields));
    auto finding = _links.cloud.getEntityQueryService().findEntityDataByQuery(std::move(query));
    const cloud::PageData<cloud::EntityData> page = co_await std::move(finding);
    if (!self)
        throw Cancelled();
    for (const cloud::EntityData& entity : page.data) {
        // The page may hold other names than the one asked for, so only an exact match counts. A
        // match with an empty id ends the search with no result.
        if (entity.field(QStringLiteral("name")) != deviceId)
            continue;
        if (entity.entityId().id().isEmpty())
            break;
        co_return entity.entityId().id();
    }
    co_return std::nullopt;
}

// Hands a good answer to the instrument holder and sets the resolution for its model. Failures are
// only logged, so a check that reached the instrument stays good even when its attributes cannot
// be read.
void WebSocketBloc::_updateAttributes(const Json& data)
{
    if (isClosed())
        return;
    try {
        // The model comes from client.model in the answer, else from the attributes held so far.
        // It is read before the add() below, which replaces those attributes.
        std::optional<QString> model;
        const Json* client = data.is_object() ? json::readObjectOpt(data, "client") : nullptr;
        if (client && client->contains("model") && (*client)["model"].is_string())
            model = qs((*client)["model"].get<std::string>());
        else if (_device.state().deviceAttribute)
            model = _device.state().deviceAttribute->model;
        WyDeviceAttribute attribute = DeviceAttributes::fromJson(data).shared;
        // The instrument holder caches the attributes under wyID and reads the cache by its
        // deviceId, so both must be the same id.
        attribute.wyID = _device.state().deviceId;
        if (!_device.isClosed())
            _device.add(UpdateDeviceAttributes{std::move(attribute)});
        // The resolution is shared by all users of ScaleConverter. Being set last, it stays
        // unchanged when parsing fails or no model is known.
        if (model)
            ScaleConverter::setDeviceResolution(ScaleConverter::resolutionForModel(*model));
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("WebSocketBloc: 更新设备属性失败 : ") + valueText(data));
        debugLog(QStringLiteral("WebSocketBloc: 更新设备属性失败 : ") + describeError(e));
    }
}

}  // namespace client
