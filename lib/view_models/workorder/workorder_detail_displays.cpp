/*
 * Resolves the titles and subtitles shown for a work order's references. loadWorkorderRefDisplays
 * starts one load per RELATED reference, awaits them in turn and files each result under its type
 * and id. WorkorderDetailLookups answers from that map, except for users, whom it finds among the
 * detail's assignees and collaborators. It keeps references to the detail and the displays, so
 * both must outlive it. The edit draft goes through the same lookups and so starts with the texts
 * the detail shows.
 */
#include "view_models/workorder/workorder_detail_displays.h"

#include "cloud/service/asset_service.h"
#include "cloud/service/device_service.h"
#include "cloud/thingsboard_client.h"
#include "model/workorder_vocabulary.h"
#include "view_models/workorder/workorder_alarm_subtitle.h"

#include <vector>

namespace client {
namespace {

// Decides both which references get a display loaded and which ones enter the edit draft.
bool isRelated(const cloud::WorkorderEntityRef& ref)
{
    return ref.refRole == QLatin1String(kWorkorderRoleRelated);
}

QString alarmIdOf(const cloud::AlarmInfo& alarm)
{
    return alarm.id ? alarm.id->id() : QString();
}

// Everything it needs is copied in: it runs alongside the others after the caller
// moved on.
QCoro::Task<std::optional<WorkorderRefSelection>> loadDisplay(cloud::ThingsboardClient& cloud, QString alarmSubtitle,
                                                              std::optional<cloud::AlarmInfo> alarm,
                                                              cloud::WorkorderEntityRef ref,
                                                              WorkorderDisplayFailure onFailure)
{
    const QString id = ref.entityId.trimmed();
    if (id.isEmpty())
        co_return std::nullopt;
    // Refers into the by-value parameter, which lives in the coroutine frame, so it stays valid
    // across the awaits below.
    const QString& type = ref.entityType;
    try {
        if (type == QLatin1String("PROJECT") || type == QLatin1String("POINT")) {
            const std::optional<cloud::Asset> asset = co_await cloud.getAssetService().getAsset(id);
            // A missing asset, or one whose label and name are both blank, passes no title; the id
            // is handed over as subtitle in either case.
            const auto title = asset ? firstNotBlank({asset->label, asset->name}) : std::nullopt;
            co_return workorderRefSelectionFrom(id, type, title, id);
        }
        if (type == QLatin1String("DEVICE")) {
            const std::optional<cloud::PlatformDevice> device = co_await cloud.getDeviceService().getDevice(id);
            const auto title = device ? firstNotBlank({device->name, device->label}) : std::nullopt;
            // The id stands in as subtitle just when no device came back; a device that was found
            // passes its own type.
            co_return workorderRefSelectionFrom(id, type, title, device ? device->type : id);
        }
    } catch (const std::exception& e) {
        // A failed fetch is reported, if a callback was given, and ends in a display titled by the
        // id, so one failing reference does not stop the others from loading.
        if (onFailure)
            onFailure(type, id, e);
        co_return workorderRefSelectionFrom(id, type, id);
    }
    if (type == QLatin1String("ALARM")) {
        // No fetch is made for an alarm: the caller has already looked it up in the detail. If it
        // was not there, the id becomes the subtitle and no title is passed.
        if (!alarm)
            co_return workorderRefSelectionFrom(id, type, std::nullopt, id);
        co_return workorderRefSelectionFrom(id, type, alarm->type, alarmSubtitle);
    }
    co_return workorderRefSelectionFrom(id, type, id);
}

}  // namespace

QString workorderRefDisplayKey(const QString& entityType, const QString& entityId)
{
    return entityType + QLatin1Char(':') + entityId.trimmed();
}

QCoro::Task<WorkorderRefDisplays> loadWorkorderRefDisplays(cloud::ThingsboardClient& cloud, const l10n::AppL10n& t,
                                                           cloud::WorkorderView detail,
                                                           WorkorderDisplayFailure onFailure)
{
    // Tasks start when made: all fetches are under way before the first is awaited.
    std::vector<QCoro::Task<std::optional<WorkorderRefSelection>>> loads;
    for (const cloud::WorkorderEntityRef& ref : detail.refs) {
        if (!isRelated(ref))
            continue;
        // The alarm and its subtitle are worked out here, before the first await, so the loads
        // need neither the detail nor the translations.
        std::optional<cloud::AlarmInfo> alarm;
        QString subtitle;
        if (ref.entityType == QLatin1String("ALARM")) {
            alarm = workorderRelatedAlarm(detail, ref.entityId);
            if (alarm)
                subtitle = workorderAlarmSubtitle(t, *alarm);
        }
        loads.push_back(loadDisplay(cloud, subtitle, alarm, ref, onFailure));
    }
    WorkorderRefDisplays displays;
    for (auto& load : loads) {
        // The loads already run side by side, so awaiting them in list order costs about as long
        // as the slowest one, not their sum.
        const std::optional<WorkorderRefSelection> display = co_await std::move(load);
        // A reference with a blank id leaves no entry. Of two displays with the same key, the
        // later one in the list replaces the earlier.
        if (display)
            displays.insert(workorderRefDisplayKey(display->entityType, display->id), *display);
    }
    co_return displays;
}

QMap<QString, cloud::WorkorderUserInfo> WorkorderDetailLookups::refUserById() const
{
    QMap<QString, cloud::WorkorderUserInfo> users;
    // Collaborators come second, so for a person in both lists the collaborator entry is the one
    // kept.
    for (const auto* people : {&_detail.assignees, &_detail.collaborators}) {
        for (const cloud::WorkorderUserInfo& user : *people) {
            const QString id = user.userId.trimmed();
            if (!id.isEmpty())
                users.insert(id, user);
        }
    }
    return users;
}

QString WorkorderDetailLookups::entityDisplayTitle(const QString& entityType, const QString& entityId) const
{
    if (entityType == QLatin1String("USER")) {
        // Kept in a local because the iterator below points into it; refUserById builds a new map
        // on each call.
        const auto users = refUserById();
        const auto found = users.constFind(entityId.trimmed());
        if (found != users.cend()) {
            if (const auto title = firstNotBlank({found->displayName, found->userName, found->email, found->phone}))
                return *title;
        }
        return entityId;
    }
    const auto display = _displays.constFind(workorderRefDisplayKey(entityType, entityId));
    // A display with a blank title is treated like a missing one, and the trimmed id is shown
    // instead.
    if (display != _displays.cend() && !display->title.trimmed().isEmpty())
        return display->title;
    return entityId.trimmed();
}

QString WorkorderDetailLookups::entityDisplaySubtitle(const QString& entityType, const QString& entityId) const
{
    if (entityType == QLatin1String("USER")) {
        const auto users = refUserById();
        const auto found = users.constFind(entityId.trimmed());
        if (found == users.cend())
            return {};
        QStringList parts;
        // Absent and blank parts are skipped, so a user with just a phone number shows it without
        // a separator.
        for (const auto& part : {found->email, found->phone}) {
            const QString text = part.value_or(QString()).trimmed();
            if (!text.isEmpty())
                parts.append(text);
        }
        return parts.join(QStringLiteral(" · "));
    }
    const auto display = _displays.constFind(workorderRefDisplayKey(entityType, entityId));
    return display != _displays.cend() ? display->subtitle.value_or(QString()) : QString();
}

std::optional<cloud::AlarmInfo> WorkorderDetailLookups::relatedAlarmById(const QString& id) const
{
    return workorderRelatedAlarm(_detail, id);
}

WorkorderSaveDraft WorkorderDetailLookups::editDraft() const
{
    WorkorderSaveDraft draft;
    const cloud::Workorder& order = _detail.workorder;
    draft.title = order.title;
    draft.description = order.description;
    const QString type = order.workorderType.value_or(QString());
    draft.workorderType = type.isEmpty() ? QString::fromLatin1(kWorkorderTypeGeneral) : type;
    for (const cloud::WorkorderEntityRef& ref : _detail.refs) {
        const QString id = ref.entityId.trimmed();
        if (!isRelated(ref) || id.isEmpty())
            continue;
        const QString subtitle = entityDisplaySubtitle(ref.entityType, id);
        // A reference for which no selection can be made is left out of the draft.
        if (auto selection = workorderRefSelectionFrom(id, ref.entityType, entityDisplayTitle(ref.entityType, id),
                                                       subtitle))
            draft.refs.append(*selection);
    }
    return draft;
}

std::optional<cloud::AlarmInfo> workorderRelatedAlarm(const cloud::WorkorderView& detail, const QString& id)
{
    const QString wanted = id.trimmed();
    // Without this test a blank id would match the first alarm that has no id, since alarmIdOf
    // gives an empty text for it.
    if (wanted.isEmpty())
        return std::nullopt;
    for (const cloud::AlarmInfo& alarm : detail.relatedAlarms) {
        if (alarmIdOf(alarm).trimmed() == wanted)
            return alarm;
    }
    return std::nullopt;
}

cloud::WorkorderView workorderDetailWith(cloud::WorkorderView detail, cloud::Workorder workorder)
{
    // The change is made to the by-value copy, so a caller that passes its detail without moving
    // it keeps the old one intact.
    detail.workorder = std::move(workorder);
    return detail;
}

int workorderInfoGroupsPerRow(int width)
{
    // Each bound belongs to the wider layout: 760 gives 3 and 759 gives 2, 440 gives 2 and 439
    // gives 1.
    if (width >= 760)
        return 3;
    return width >= 440 ? 2 : 1;
}

}  // namespace client
