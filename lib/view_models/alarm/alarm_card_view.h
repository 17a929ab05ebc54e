#pragma once

// What an alarm card shows and asks, without its widgets: the badge, the status, the
// device and details lines, the four times of the expandable block, the alarm time,
// which actions the status allows, and the work-order draft "Create Work Order"
// opens the editor with.

#include "cloud/model/alarm.h"
#include "model/workorder_draft.h"

#include <QColor>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace l10n {
class AppL10n;
}

namespace client {

// The theme colour a status is written in; orange is fixed (#FF9800).
enum class AlarmStatusTone { error, brand, orange, success };

// Opaque: CRITICAL #F44336, MAJOR #FF6E40, MINOR #FFD740, WARNING #FFC107, INDETERMINATE #2196F3.
[[nodiscard]] QColor alarmSeverityColor(cloud::AlarmSeverity severity);
// "Active - Unacknowledged" … "Cleared - Acknowledged"; the alarm center's status menu says the same.
[[nodiscard]] QString alarmStatusText(const l10n::AppL10n& t, cloud::AlarmStatus status);
[[nodiscard]] AlarmStatusTone alarmStatusTone(cloud::AlarmStatus status);

// "yyyy-MM-dd HH:mm:ss" in `zone`; none: the local time of this machine.
[[nodiscard]] QString formatAlarmTime(qint64 ms, const std::optional<QTimeZone>& zone = std::nullopt);

struct AlarmCardView {
    QString badge;  // the severity's label
    QColor badgeColor;
    QString type;
    QString status;
    AlarmStatusTone statusTone = AlarmStatusTone::error;
    QString device;                  // "Device: " and the originator's name or "Unknown"
    std::optional<QString> details;  // the text form of a non-null "data" of an object
    // Each with its label. A time shows only past one day after the epoch; before
    // that, or without one, "-" (start, end), "Unacknowledged" or "Not Cleared".
    QString startTime;
    QString endTime;
    QString ackTime;
    QString clearTime;
    QString alarmTime;  // "Alarm Time: " and createdTime (0 is the epoch) or "Unknown"
    bool showsAcknowledge = false;  // while ACTIVE_UNACK

    [[nodiscard]] static AlarmCardView of(const cloud::AlarmInfo& alarm, const l10n::AppL10n& t,
                                          const std::optional<QTimeZone>& zone = std::nullopt);
};

// The alarm's UUID text, none without an id.
[[nodiscard]] std::optional<QString> alarmUuid(const cloud::AlarmInfo& alarm);

// Title the alarm type, no description, type ALARM_PROCESSING, and the alarm as the
// one related entity (its type as title, the originator's name as subtitle) when it
// has an id.
[[nodiscard]] WorkorderSaveDraft alarmWorkorderDraft(const cloud::AlarmInfo& alarm);

}  // namespace client
