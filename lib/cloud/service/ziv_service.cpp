/*
 * Turns method and department calls into requests on the shared client and reads their replies.
 * The two generic calls differ only in the body they send: both build the path, wait for the reply
 * and read it with unwrapZivReply. The department list and the assignment go through that route,
 * while the owner lookup is a plain GET whose reply is read without the unwrapping.
 */
#include "cloud/service/ziv_service.h"

#include "cloud/http_utils.h"
#include "cloud/model/ziv_values.h"
#include "cloud/service/entity_path.h"
#include "cloud/service/reply_body.h"
#include "cloud/service/ziv_reply.h"
#include "cloud/thingsboard_client.h"

namespace cloud {

using client::Json;
using client::str;

QCoro::Task<Json> ZivService::call(QString method, Json arguments)
{
    // One slash at most is dropped: "/a" and "a" both lead to "/r/a", while "//a" leads to
    // "/r//a".
    if (method.startsWith(QLatin1Char('/')))
        method.remove(0, 1);
    const QString path = QStringLiteral("/r/") + method;
    const HttpReply reply = co_await _client.post(path, std::move(arguments), QueryParams(),
                                                  defaultHttpOptionsFromConfig(std::nullopt));
    co_return readReply(reply, &unwrapZivReply);
}

QCoro::Task<Json> ZivService::callText(QString method, QList<QByteArray> argumentsPieces)
{
    if (method.startsWith(QLatin1Char('/')))
        method.remove(0, 1);
    const QString path = QStringLiteral("/r/") + method;
    RequestBody body = StreamedBody{client::piecesSource(std::move(argumentsPieces)), QByteArrayLiteral("application/json")};
    const HttpReply reply = co_await _client.post(path, std::move(body), QueryParams(),
                                                  defaultHttpOptionsFromConfig(std::nullopt));
    co_return readReply(reply, &unwrapZivReply);
}

namespace {

// A reply without an "items" array gives an empty list rather than a failure, and an entry that is
// no object is skipped while the others are kept.
QList<ZivDepartment> readDepartments(const Json& result)
{
    QList<ZivDepartment> departments;
    const Json& items = ziv::member(result, "items");
    if (!items.is_array())
        return departments;
    for (const Json& record : items) {
        if (!record.is_object())
            continue;
        ZivDepartment d = ZivDepartment::fromJson(record);
        if (!d.id.isEmpty() && !d.name.isEmpty())
            departments.append(std::move(d));
    }
    return departments;
}

// Builds {"query":{"offset":0,"limit":500}}, which asks for the first page.
Json departmentQuery()
{
    Json query = Json::object();
    query["offset"] = 0;
    query["limit"] = kDepartmentLimit;
    Json arguments = Json::object();
    arguments["query"] = std::move(query);
    return arguments;
}

// An id without a name, or a name without an id, counts as no department, the same rule
// readDepartments applies to its records.
std::optional<ZivDepartment> ownerDepartment(const Json& body)
{
    const Json& owner = ziv::member(body, "ownerOrg");
    if (!owner.is_object())
        return std::nullopt;
    ZivDepartment d = ZivDepartment::fromOwnerOrg(owner);
    if (d.id.isEmpty() || d.name.isEmpty())
        return std::nullopt;
    return d;
}

}  // namespace

QCoro::Task<QList<ZivDepartment>> ZivService::getDepartments()
{
    // Records are filtered before the tree is built, so buildDepartmentTreeList gets no department
    // with an empty id or name.
    const Json result = co_await call(QStringLiteral("ZivAuthDept__findPage"), departmentQuery());
    co_return buildDepartmentTreeList(readDepartments(result));
}

QCoro::Task<> ZivService::assignEntitiesToDepartment(QStringList entityIds, EntityType entityType,
                                                     QString targetDepartmentId)
{
    // Created as an array so that an empty id list is sent as [] and not as null.
    Json ids = Json::array();
    for (const QString& id : entityIds)
        ids.push_back(str(id));
    Json arguments = Json::object();
    arguments["tbEntityType"] = str(toShortString(entityType));
    arguments["targetDeptId"] = str(targetDepartmentId);
    arguments["tbEntityIds"] = std::move(ids);
    // The result is dropped, but a refusal still reaches the caller, because unwrapZivReply throws
    // and the co_await passes it on.
    co_await call(QStringLiteral("QevTbResourceRef__batchAssignByTbEntityId"), std::move(arguments));
}

QCoro::Task<std::optional<ZivDepartment>> ZivService::getEntityOwnerDepartment(EntityId entityId)
{
    QString prefix;
    if (entityId.entityType() == EntityType::ASSET)
        prefix = QStringLiteral("/api/asset/info/");
    else if (entityId.entityType() == EntityType::DEVICE)
        prefix = QStringLiteral("/api/device/info/");
    else
        co_return std::nullopt;
    const QString path = prefix + pathSegment(entityId.id());
    const HttpReply reply = co_await _client.get(path, defaultHttpOptionsFromConfig(std::nullopt));
    co_return readReply(reply, &ownerDepartment);
}

}  // namespace cloud
