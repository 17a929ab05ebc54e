/*
 * Collects the pieces in display order and drops the blank ones just before joining, so a missing
 * piece leaves no stray separator in the line.
 */
#include "view_models/workorder/workorder_alarm_subtitle.h"

#include "cloud/model/alarm.h"
#include "model/monitoring_type.h"
#include "model/workorder_vocabulary.h"

#include <QStringList>

namespace client {

QString workorderAlarmSubtitle(const l10n::AppL10n& t, const cloud::AlarmInfo& alarm)
{
    QStringList pieces{alarmSeverityLabel(t, cloud::toShortString(alarm.severity))};
    // With no usable originator name this adds an empty piece, which the filter below removes.
    pieces.append(firstNotBlank({alarm.originatorDisplayName, alarm.originatorLabel, alarm.originatorName})
                      .value_or(QString()));
    if (alarm.createdTime)
        pieces.append(formatWorkorderDateTime(t, QDateTime::fromMSecsSinceEpoch(*alarm.createdTime).toLocalTime()));
    pieces.removeIf([](const QString& piece) { return piece.trimmed().isEmpty(); });
    return pieces.join(QStringLiteral(" · "));
}

}  // namespace client
