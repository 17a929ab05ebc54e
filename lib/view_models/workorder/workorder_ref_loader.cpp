/*
 * Fetches the entities a user may relate to a work order and shapes them into uniform selections.
 * The entry point picks one loader by entity type; each loader queries the platform, maps its rows
 * to optional candidates, and hands these to a shared normalizing step that drops absent, excluded
 * and repeated ones. Scope and keyword travel by value because the coroutines suspend, while the
 * client and the localization object are held by reference and must outlive the task. Platform
 * failures are not caught here and reach whoever awaits.
 */
#include "view_models/workorder/workorder_ref_loader.h"

#include "cloud/model/alarm_data.h"
#include "cloud/model/entity_data_query.h"
#include "cloud/service/entity_query_service.h"
#include "cloud/service/workorder_service.h"
#include "cloud/thingsboard_client.h"
#include "model/workorder_vocabulary.h"
#include "services/project/monitoring_point.h"
#include "view_models/workorder/workorder_alarm_subtitle.h"

#include <QStringList>

#include <algorithm>
#include <memory>

namespace client {

namespace {

using Candidates = QList<std::optional<WorkorderRefSelection>>;

cloud::EntityKey entityField(const char* key)
{
    return cloud::EntityKey(cloud::EntityKeyType::ENTITY_FIELD, QString::fromLatin1(key));
}

// An empty keyword becomes no text filter at all, so the query returns its unfiltered first page.
std::optional<QString> searchOf(const QString& keyword)
{
    return keyword.isEmpty() ? std::nullopt : std::optional<QString>(keyword);
}

// Users come from the work-order service rather than an entity query, so the service decides how
// many there are per page.
QCoro::Task<QList<WorkorderRefSelection>> loadUsers(cloud::ThingsboardClient& cloud, WorkorderRefScope scope,
                                                    QString keyword)
{
    const auto page = co_await cloud.getWorkorderService().findDeptUsers(keyword);
    Candidates found;
    for (const auto& user : page.items) {
        // The id is both the identity of a selection and the key for exclusion and duplicates, so
        // a user without one cannot be offered.
        if (user.userId.isEmpty())
            continue;
        // Blank contacts are left out before joining, so a user with only a phone shows no stray
        // dot, and one with neither gets no subtitle instead of an empty one.
        QStringList contacts;
        for (const auto& contact : {user.email, user.phone}) {
            if (contact && !contact->trimmed().isEmpty())
                contacts.append(contact->trimmed());
        }
        found.append(workorderRefSelectionFrom(user.userId, QStringLiteral("USER"), user.label(),
                                               contacts.isEmpty() ? std::nullopt
                                                                  : std::optional(contacts.join(QStringLiteral(" · ")))));
    }
    co_return normalizeWorkorderSelections(found, scope.excludedIds);
}

// Serves projects as well as points without a project; the asset types passed in are what tells
// them apart, and the selection takes its type from the scope.
QCoro::Task<QList<WorkorderRefSelection>> loadAssets(cloud::ThingsboardClient& cloud, WorkorderRefScope scope,
                                                     QStringList assetTypes, QString keyword)
{
    auto filter = std::make_shared<cloud::AssetTypeFilter>(std::move(assetTypes));
    // This order decides which assets make it onto the single page; the later sort by title only
    // rearranges those. An asset past the first 50 labels is reached by a narrower keyword.
    const cloud::EntityDataSortOrder byLabel(entityField("label"), cloud::EntityDataSortOrderDirection::ASC);
    cloud::EntityDataPageLink link(kWorkorderRefPageSize, 0, searchOf(keyword), byLabel);
    // Both are requested because the title falls back from the label to the name.
    QList<cloud::EntityKey> fields{entityField("label"), entityField("name")};
    cloud::EntityDataQuery query(std::move(filter), std::move(link), std::move(fields));
    const auto page = co_await cloud.getEntityQueryService().findEntityDataByQuery(std::move(query));
    Candidates found;
    for (const auto& row : page.data) {
        const QString id = row.entityId().id();
        found.append(workorderRefSelectionFrom(
            id, scope.entityType, firstNotBlank({row.field(QStringLiteral("label")), row.field(QStringLiteral("name"))}),
            id));
    }
    co_return normalizeWorkorderSelections(found, scope.excludedIds);
}

// Works like the asset loader, but pages by name, as that is the preferred title of a device. The
// device type serves as subtitle, with the id standing in when the type is blank.
QCoro::Task<QList<WorkorderRefSelection>> loadDevices(cloud::ThingsboardClient& cloud, WorkorderRefScope scope,
                                                      QString keyword)
{
    auto filter = std::make_shared<cloud::EntityTypeFilter>(cloud::EntityType::DEVICE);
    const cloud::EntityDataSortOrder byName(entityField("name"), cloud::EntityDataSortOrderDirection::ASC);
    cloud::EntityDataPageLink link(kWorkorderRefPageSize, 0, searchOf(keyword), byName);
    QList<cloud::EntityKey> fields{entityField("name"), entityField("type")};
    cloud::EntityDataQuery query(std::move(filter), std::move(link), std::move(fields));
    const auto page = co_await cloud.getEntityQueryService().findEntityDataByQuery(std::move(query));
    Candidates found;
    for (const auto& row : page.data) {
        const QString id = row.entityId().id();
        found.append(workorderRefSelectionFrom(
            id, scope.entityType, firstNotBlank({row.field(QStringLiteral("name")), row.field(QStringLiteral("label"))}),
            firstNotBlank({row.field(QStringLiteral("type")), id})));
    }
    co_return normalizeWorkorderSelections(found, scope.excludedIds);
}

// Unlike the other loaders this one gets the project's full list of points, so the keyword has to
// be applied here and the page size plays no part.
QCoro::Task<QList<WorkorderRefSelection>> loadProjectPoints(cloud::ThingsboardClient& cloud, WorkorderRefScope scope,
                                                            QString keyword)
{
    const QString projectId = scope.projectId.value_or(QString()).trimmed();
    if (projectId.isEmpty())
        co_return QList<WorkorderRefSelection>();
    const QList<MonitoringPoint> points =
        co_await MonitoringPoint::loadPointsForProject(cloud::AssetId(projectId), cloud);
    // Lower-casing both sides makes the match ignore case. An empty needle skips the test and
    // keeps every point.
    const QString needle = keyword.trimmed().toLower();
    Candidates found;
    for (const auto& point : points) {
        if (!needle.isEmpty()) {
            // A point matches when the needle occurs in its label, name, device name or id, so a
            // pasted id finds it too. The device name is optional and is checked before use.
            const bool matches = point.label.toLower().contains(needle) || point.name.toLower().contains(needle) ||
                                 (point.deviceName && point.deviceName->toLower().contains(needle)) ||
                                 point.id.id().toLower().contains(needle);
            if (!matches)
                continue;
        }
        found.append(workorderRefSelectionFrom(point.id.id(), QStringLiteral("POINT"),
                                               firstNotBlank({point.label, point.name}),
                                               firstNotBlank({point.deviceName, point.id.id()})));
    }
    co_return normalizeWorkorderSelections(found, scope.excludedIds);
}

// The localization object is used for the subtitles after the query has resumed, so it has to stay
// alive for the whole wait, not just for the call.
QCoro::Task<QList<WorkorderRefSelection>> loadAlarms(cloud::ThingsboardClient& cloud, const l10n::AppL10n& t,
                                                     WorkorderRefScope scope, QString keyword)
{
    const QString projectId = scope.projectId.value_or(QString()).trimmed();
    // Without a project there is no root for the relation query, so the result is empty and no
    // request is sent.
    if (projectId.isEmpty())
        co_return QList<WorkorderRefSelection>();
    // The alarms of what the project relates to directly, of any relation type.
    auto filter = std::make_shared<cloud::RelationsQueryFilter>(
        cloud::EntityId::fromTypeAndUuid(cloud::EntityType::ASSET, projectId), cloud::EntitySearchDirection::FROM, 1,
        false);
    // Sorting by creation time on the platform makes the one page hold the 50 newest matches.
    const cloud::EntityKey created(cloud::EntityKeyType::ALARM_FIELD, QStringLiteral("createdTime"));
    const cloud::EntityDataSortOrder newestFirst(created, cloud::EntityDataSortOrderDirection::DESC);
    // Cleared and acknowledged alarms are offered too, not just active ones.
    const QList<cloud::AlarmSearchStatus> anyStatus{cloud::AlarmSearchStatus::ANY};
    cloud::AlarmDataPageLink link(kWorkorderRefPageSize, 0, anyStatus, std::nullopt, searchOf(keyword.trimmed()),
                                  newestFirst);
    QList<cloud::EntityKey> alarmFields;
    for (const char* key : {"severity", "status", "originator", "createdTime", "type", "details"})
        alarmFields.append(cloud::EntityKey(cloud::EntityKeyType::ALARM_FIELD, QString::fromLatin1(key)));
    cloud::AlarmDataQuery query(std::move(filter), std::move(link), std::move(alarmFields));
    const auto page = co_await cloud.getEntityQueryService().findAlarmDataByQuery(std::move(query));
    Candidates found;
    for (const auto& alarm : page.data) {
        // The alarm's own id is preferred; the row's entity id is used only when that is absent.
        const QString id = alarm.id ? alarm.id->id() : alarm.entityId.id();
        found.append(workorderRefSelectionFrom(id, QStringLiteral("ALARM"), alarm.type,
                                               workorderAlarmSubtitle(t, alarm)));
    }
    // Passing false keeps the newest-first order the platform returned; sorting by title would
    // group the alarms by type instead.
    co_return normalizeWorkorderSelections(found, scope.excludedIds, false);
}

}  // namespace

// Each branch moves scope and keyword into one loader and returns, so neither may be read after
// its branch. The type codes are compared exactly, case included.
QCoro::Task<QList<WorkorderRefSelection>> loadWorkorderRefSelections(cloud::ThingsboardClient& cloud,
                                                                     const l10n::AppL10n& t, WorkorderRefScope scope,
                                                                     QString keyword)
{
    const QString type = scope.entityType;
    if (type == QLatin1String("USER"))
        co_return co_await loadUsers(cloud, std::move(scope), std::move(keyword));
    if (type == QLatin1String("PROJECT")) {
        QStringList types{QStringLiteral("MonitoringProject")};
        co_return co_await loadAssets(cloud, std::move(scope), std::move(types), std::move(keyword));
    }
    // A project that is not blank switches to its complete point list; otherwise points are
    // searched among all assets of the point type, one page at a time limit. A blank project id
    // counts as none.
    if (type == QLatin1String("POINT")) {
        if (scope.projectId && !scope.projectId->trimmed().isEmpty())
            co_return co_await loadProjectPoints(cloud, std::move(scope), std::move(keyword));
        QStringList types{QString::fromLatin1(kPointAssetType)};
        co_return co_await loadAssets(cloud, std::move(scope), std::move(types), std::move(keyword));
    }
    if (type == QLatin1String("DEVICE"))
        co_return co_await loadDevices(cloud, std::move(scope), std::move(keyword));
    if (type == QLatin1String("ALARM"))
        co_return co_await loadAlarms(cloud, t, std::move(scope), std::move(keyword));
    co_return QList<WorkorderRefSelection>();
}

// Filtering comes before sorting, so among repeated ids the one earliest in the input survives,
// whatever its title. Ids a, b, a with b excluded leave just the first a.
QList<WorkorderRefSelection> normalizeWorkorderSelections(const QList<std::optional<WorkorderRefSelection>>& selections,
                                                          const QSet<QString>& excludedIds, bool sortByTitle)
{
    QList<WorkorderRefSelection> out;
    QSet<QString> seen;
    for (const auto& selection : selections) {
        // The null test must come first, since the two id checks dereference the selection.
        if (!selection || excludedIds.contains(selection->id) || seen.contains(selection->id))
            continue;
        seen.insert(selection->id);
        out.append(*selection);
    }
    // Ids are unique by now, so the id settles every tie between titles and the order does not
    // depend on the input. Titles "beta", "Alpha", "alpha" with ids 3, 2, 1 come out as ids 1, 2,
    // 3.
    if (sortByTitle) {
        // QString's operator< compares UTF-16 code units one by one.
        std::stable_sort(out.begin(), out.end(), [](const WorkorderRefSelection& a, const WorkorderRefSelection& b) {
            const QString left = a.title.toLower();
            const QString right = b.title.toLower();
            if (left != right)
                return left < right;
            return a.id < b.id;
        });
    }
    return out;
}

}  // namespace client
