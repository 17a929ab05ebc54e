/*
 * Turns one alarm record into the finished texts, colours and flags of a card, and into the draft
 * of a work order about it. AlarmCardView::of() does the assembly by calling the small mappings
 * for severity, status and time, so a card and other callers of those functions agree. Nothing is
 * kept between calls; language and time zone come in as arguments.
 */
#include "view_models/alarm/alarm_card_view.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/text_form.h"
#include "model/monitoring_type.h"

#include <QDateTime>

namespace client {

namespace {

// Times up to one day after the epoch are placeholders of the platform, not moments.
constexpr qint64 kOneDayMs = 86'400'000;

QString eventTime(const std::optional<qint64>& ms, const QString& fallback, const std::optional<QTimeZone>& zone)
{
    // The comparison is strict: 86,400,000 ms still gives the fallback, 86,400,001 is formatted. A
    // missing time gives the fallback too.
    return ms && *ms > kOneDayMs ? formatAlarmTime(*ms, zone) : fallback;
}

}  // namespace

QColor alarmSeverityColor(cloud::AlarmSeverity severity)
{
    switch (severity) {
    case cloud::AlarmSeverity::CRITICAL:
        return QColor(0xF4, 0x43, 0x36);
    case cloud::AlarmSeverity::MAJOR:
        return QColor(0xFF, 0x6E, 0x40);
    case cloud::AlarmSeverity::MINOR:
        return QColor(0xFF, 0xD7, 0x40);
    case cloud::AlarmSeverity::WARNING:
        return QColor(0xFF, 0xC1, 0x07);
    case cloud::AlarmSeverity::INDETERMINATE:
        // INDETERMINATE leaves the switch, so the blue below also serves a value outside the
        // enumeration. The two status mappings below treat CLEARED_ACK the same way.
        break;
    }
    return QColor(0x21, 0x96, 0xF3);
}

QString alarmStatusText(const l10n::AppL10n& t, cloud::AlarmStatus status)
{
    switch (status) {
    case cloud::AlarmStatus::ACTIVE_UNACK:
        return t.alarmStatusActiveUnack();
    case cloud::AlarmStatus::ACTIVE_ACK:
        return t.alarmStatusActiveAck();
    case cloud::AlarmStatus::CLEARED_UNACK:
        return t.alarmStatusClearedUnack();
    case cloud::AlarmStatus::CLEARED_ACK:
        break;
    }
    return t.alarmStatusClearedAck();
}

AlarmStatusTone alarmStatusTone(cloud::AlarmStatus status)
{
    switch (status) {
    case cloud::AlarmStatus::ACTIVE_UNACK:
        return AlarmStatusTone::error;
    case cloud::AlarmStatus::ACTIVE_ACK:
        return AlarmStatusTone::brand;
    case cloud::AlarmStatus::CLEARED_UNACK:
        return AlarmStatusTone::orange;
    case cloud::AlarmStatus::CLEARED_ACK:
        break;
    }
    return AlarmStatusTone::success;
}

QString formatAlarmTime(qint64 ms, const std::optional<QTimeZone>& zone)
{
    // The same instant reads differently by zone: 0 ms is 1970-01-01 00:00:00 in UTC and 08:00:00
    // in UTC+8.
    const QDateTime moment = zone ? QDateTime::fromMSecsSinceEpoch(ms, *zone) : QDateTime::fromMSecsSinceEpoch(ms);
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

AlarmCardView AlarmCardView::of(const cloud::AlarmInfo& alarm, const l10n::AppL10n& t,
                                const std::optional<QTimeZone>& zone)
{
    AlarmCardView view;
    view.badge = alarmSeverityLabel(t, cloud::toShortString(alarm.severity));
    view.badgeColor = alarmSeverityColor(alarm.severity);
    view.type = alarm.type;
    view.status = alarmStatusText(t, alarm.status);
    view.statusTone = alarmStatusTone(alarm.status);
    view.device = t.alarmDevicePrefix() + alarm.originatorName.value_or(t.alarmUnknown());
    // The type is checked first because details may hold any JSON value. If "data" is absent or
    // null, view.details stays empty, which a card can tell from an empty text.
    if (alarm.details && alarm.details->is_object()) {
        const auto data = alarm.details->find("data");
        if (data != alarm.details->end() && !data->is_null())
            view.details = valueText(*data);
    }
    const QString dash = QStringLiteral("-");
    view.startTime = t.alarmStartTime() + eventTime(alarm.startTs, dash, zone);
    view.endTime = t.alarmEndTime() + eventTime(alarm.endTs, dash, zone);
    // For these two times the fallback is a statement about the alarm, not a dash: no usable time
    // means it was not acknowledged or not cleared.
    view.ackTime = t.alarmAckTime() + eventTime(alarm.ackTs, t.alarmUnacknowledged(), zone);
    view.clearTime = t.alarmClearTime() + eventTime(alarm.clearTs, t.alarmNotCleared(), zone);
    // Goes past eventTime(), so the one-day limit does not apply and any createdTime present is
    // formatted.
    view.alarmTime =
        t.alarmTimePrefix() + (alarm.createdTime ? formatAlarmTime(*alarm.createdTime, zone) : t.alarmUnknown());
    // Depends on the status alone, not on ackTs, so the flag and the "Unacknowledged" text come
    // from different fields.
    view.showsAcknowledge = alarm.status == cloud::AlarmStatus::ACTIVE_UNACK;
    return view;
}

std::optional<QString> alarmUuid(const cloud::AlarmInfo& alarm)
{
    return alarm.id ? std::optional<QString>(alarm.id->id()) : std::nullopt;
}

WorkorderSaveDraft alarmWorkorderDraft(const cloud::AlarmInfo& alarm)
{
    WorkorderSaveDraft draft;
    draft.title = alarm.type;
    draft.workorderType = QStringLiteral("ALARM_PROCESSING");
    // A reference needs an id to point at. Without one the draft keeps its title and type but has
    // no related entity.
    if (const auto id = alarmUuid(alarm)) {
        WorkorderRefSelection ref;
        ref.entityType = QStringLiteral("ALARM");
        ref.id = *id;
        ref.title = alarm.type;
        ref.subtitle = alarm.originatorName;
        draft.refs.append(std::move(ref));
    }
    return draft;
}

}  // namespace client
