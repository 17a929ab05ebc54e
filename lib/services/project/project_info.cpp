/*
 * Reads projects in two ways: one by its id, from the asset and its attributes, or page by page
 * through an entity query. Both ask for the keys of projectAttributeKeys and fill the same record,
 * but they treat trouble differently. queryById lets request errors out and leaves absent contacts
 * as none; loadProjects logs request errors, ends with a status, and turns missing or unreadable
 * contacts into an empty list. Its rows reach the listener one by one in page order, and the
 * listener's answer decides whether the stream goes on.
 */
#include "services/project/project_info.h"

#include "base/clock.h"
#include "base/log.h"
#include "cloud/error/thingsboard_error.h"
#include "cloud/model/entity_data.h"
#include "cloud/service/asset_service.h"
#include "cloud/service/attribute_service.h"
#include "cloud/service/entity_query_service.h"
#include "cloud/thingsboard_client.h"
#include "instrument/rpc/common/api_exception.h"
#include "services/project/attribute_values.h"

#include <memory>

namespace client {

namespace {

const QString kFloorPlansFailed = QStringLiteral("解析 floorPlans 失败: ");
const QString kContactsFailed = QStringLiteral("解析 externalAlarmContacts 失败: ");

QList<FloorPlan> floorPlansFrom(const Json& list)
{
    json::expectArray(list, "floorPlans");
    QList<FloorPlan> plans;
    // One element that raises loses the whole list, since the plans read so far are dropped with
    // it.
    for (const Json& element : list)
        plans.append(FloorPlan::fromJson(element));
    return plans;
}

// The stored list's JSON, none (logged) when the text is not a JSON array of objects.
std::optional<Json> planObjects(const QString& text)
{
    try {
        Json list = json::parse(text.toUtf8());
        json::expectArray(list, "floorPlans");
        for (const Json& element : list)
            json::expectObject(element, "floorPlans[]");
        return list;
    } catch (const JsonError& e) {
        debugLog(kFloorPlansFailed + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

std::optional<QList<AlarmContact>> contactsFrom(const std::optional<cloud::KvValue>& value)
{
    if (!value)
        return std::nullopt;
    const auto* text = std::get_if<QString>(&*value);
    // A stored value of another kind is an empty list, while an absent key or a text that cannot
    // be read is none.
    if (!text)
        return QList<AlarmContact>();
    try {
        return alarmContactsFromJson(json::parse(text->toUtf8()));
    } catch (const JsonError& e) {
        debugLog(kContactsFailed + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

ProjectInfo projectFromRow(const cloud::EntityData& row)
{
    const auto latest = [&row](const char* key) { return row._latest(QString::fromLatin1(key), cloud::EntityKeyType::ATTRIBUTE); };
    ProjectInfo project{cloud::AssetId(row.entityId().id()), row.field(QStringLiteral("label")).value_or(QString())};
    project.monitoringType = latest("monitoringType");
    project.projectCode = latest("projectCode");
    project.location = latest("location");
    project.manager = latest("manager");
    project.managerPhone = latest("managerPhone");
    project.description = latest("description");
    // The platform answers a key the project lacks with an empty text.
    const auto stored = [&latest](const char* key) {
        // An absent, empty or blank value becomes "[]", which parses to an empty list instead of
        // being logged as malformed.
        const QString text = latest(key).value_or(QString()).trimmed();
        return text.isEmpty() ? QStringLiteral("[]") : text;
    };
    // A malformed plan list costs this project its plans, never the projects after it.
    QList<FloorPlan> plans;
    try {
        plans = floorPlansFrom(json::parse(stored("floorPlans").toUtf8()));
    } catch (const JsonError& e) {
        debugLog(kFloorPlansFailed + QString::fromUtf8(e.what()));
    }
    project.floorPlans = std::move(plans);
    // The fallback covers a text that could not be read; here the field is an empty list where
    // queryById would leave none.
    project.externalAlarmContacts =
        contactsFrom(cloud::KvValue(stored("externalAlarmContacts"))).value_or(QList<AlarmContact>());
    return project;
}

}  // namespace

const QStringList& projectAttributeKeys()
{
    // Both ways of reading ask for these keys, and a key added here also needs a line in queryById
    // and in projectFromRow before its value shows up in a project.
    static const QStringList kKeys{QStringLiteral("monitoringType"), QStringLiteral("projectCode"),
                                   QStringLiteral("location"),       QStringLiteral("floorPlans"),
                                   QStringLiteral("externalAlarmContacts"), QStringLiteral("manager"),
                                   QStringLiteral("managerPhone"),   QStringLiteral("description")};
    return kKeys;
}

QCoro::Task<ProjectInfo> ProjectInfo::queryById(cloud::ThingsboardClient& client, cloud::AssetId id)
{
    const QString assetId = id.id();
    // When no asset comes back, the project is still made, with an empty label and whatever
    // attributes are found.
    const std::optional<cloud::Asset> asset = co_await client.getAssetService().getAsset(assetId);
    const QStringList keys = projectAttributeKeys();
    const cloud::EntityId entity = id;
    const cloud::AttributeKvEntries entries = co_await client.getAttributeService().getAttributeKvEntries(entity, keys);

    ProjectInfo project{std::move(id), asset && asset->label ? *asset->label : QString()};
    if (const auto plans = firstValue(entries, QStringLiteral("floorPlans"))) {
        if (const auto* text = std::get_if<QString>(&*plans)) {
            // A text of the wrong outer shape is logged and leaves the plans at their default; an
            // error raised while an object's members are read goes on to the caller.
            if (const auto list = planObjects(*text))
                project.floorPlans = floorPlansFrom(*list);
        }
    }
    project.externalAlarmContacts = contactsFrom(firstValue(entries, QStringLiteral("externalAlarmContacts")));
    project.monitoringType = firstText(entries, QStringLiteral("monitoringType"));
    project.projectCode = firstText(entries, QStringLiteral("projectCode"));
    project.location = firstText(entries, QStringLiteral("location"));
    project.manager = firstText(entries, QStringLiteral("manager"));
    project.managerPhone = firstText(entries, QStringLiteral("managerPhone"));
    project.description = firstText(entries, QStringLiteral("description"));
    co_return project;
}

cloud::EntityDataQuery ProjectInfo::projectQuery(int page)
{
    auto filter = std::make_shared<cloud::AssetTypeFilter>(QStringList{QString::fromLatin1(kProjectAssetType)});
    QList<cloud::KeyFilter> keyFilters{cloud::KeyFilter::equalsCurrentUser(
        cloud::EntityKey(cloud::EntityKeyType::ATTRIBUTE, QStringLiteral("monitoringType")),
        QStringLiteral("temperatureThreshold"))};
    QList<cloud::EntityKey> fields{cloud::EntityKey(cloud::EntityKeyType::ENTITY_FIELD, QStringLiteral("label"))};
    QList<cloud::EntityKey> latest;
    for (const QString& key : projectAttributeKeys())
        latest.append(cloud::EntityKey(cloud::EntityKeyType::ATTRIBUTE, key));
    return cloud::EntityDataQuery(std::move(filter), cloud::EntityDataPageLink(kProjectPageSize, page),
                                  std::move(fields), std::move(latest), std::move(keyFilters));
}

QCoro::Task<ProjectStreamEnd> ProjectInfo::loadProjects(cloud::EntityQueryService& queries, Listener listener)
{
    const QString failed = QStringLiteral("请求项目(asset)列表失败:");
    // Pages are asked for one after another, so the next query is sent only once the listener has
    // taken all the rows of this one.
    for (int page = 0;; ++page) {
        cloud::PageData<cloud::EntityData> rows;
        try {
            cloud::EntityDataQuery query = projectQuery(page);
            rows = co_await queries.findEntityDataByQuery(std::move(query));
        } catch (const Cancelled&) {
            throw;
        } catch (const cloud::ThingsboardError& e) {
            // General errors go to the trace log and the others to the debug log. Either way the
            // stream ends, and the rows already handed over stay with the listener.
            if (e.errorCode == cloud::ThingsBoardErrorCode::general)
                traceLog(failed + e.toString());
            else
                debugLog(failed + e.toString());
            co_return ProjectStreamEnd::failed;
        } catch (const std::exception& e) {
            debugLog(failed + describeError(e));
            co_return ProjectStreamEnd::failed;
        }
        for (const auto& row : rows.data) {
            // False from the listener stops at once, with the rest of the page left unread.
            if (!listener(projectFromRow(row)))
                co_return ProjectStreamEnd::cancelled;
        }
        // A page that is not full is the last. When the rows fill their pages exactly, one more
        // query brings an empty page and ends the loop.
        if (rows.data.size() < kProjectPageSize)
            co_return ProjectStreamEnd::complete;
    }
}

}  // namespace client
