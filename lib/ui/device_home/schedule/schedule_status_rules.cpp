/*
 * Turns the instrument's schedule status and the cloud's low-power readings into what a status
 * strip displays. Time-series entries pass through sleepTelemetryFrom and the tolerant readers
 * into isSleepingNow; its answer, the reported status and the form's switch are then reduced by
 * schedulePhase to one phase. Text, colour and next-start label are chosen from that phase, so
 * they agree as long as callers hand the same phase to each. The functions share no state: the
 * current time and the date language come in as arguments, while scheduleStatusText reads the
 * active language itself.
 */
#include "ui/device_home/schedule/schedule_status_rules.h"

#include "base/date_patterns.h"
#include "base/l10n/gen/app_l10n.h"
#include "ui/device_home/schedule/schedule_rows.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <cmath>

namespace client {
namespace {

const QColor kSuccess{0x4C, 0xAF, 0x50};
const QColor kTertiaryText{0xBD, 0xBD, 0xBD};

// 2^63 as a double: every finite value below it in magnitude truncates into 64 bits.
constexpr double kInt64Limit = 9223372036854775808.0;

// The range is checked before the cast because converting a double that does not fit into qint64
// is undefined behaviour. The bounds are uneven on purpose: -2^63 fits, +2^63 does not. -3.9 gives
// -3.
std::optional<qint64> truncated(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    if (whole >= kInt64Limit || whole < -kInt64Limit)
        return std::nullopt;
    return static_cast<qint64>(whole);
}

}  // namespace

QStringList sleepTelemetryKeys()
{
    return {QStringLiteral("measureSleep"), QStringLiteral("sleepTs"), QStringLiteral("wakeTs"),
            QStringLiteral("nextMeasureTs")};
}

std::optional<bool> readTelemetryBool(const cloud::KvValue& value)
{
    if (const bool* b = std::get_if<bool>(&value))
        return *b;
    if (const qint64* i = std::get_if<qint64>(&value))
        return *i != 0;
    if (const double* d = std::get_if<double>(&value))
        return *d != 0;
    // std::get throws when the value holds another type, so the checks above must cover every
    // alternative except QString.
    const QString text = std::get<QString>(value).trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<qint64> readTelemetryInt(const cloud::KvValue& value)
{
    if (const qint64* i = std::get_if<qint64>(&value))
        return *i;
    if (const double* d = std::get_if<double>(&value))
        return truncated(*d);
    // A bool is refused here rather than read as 0 or 1, and has to be caught before the std::get
    // below, which would throw on it.
    if (std::holds_alternative<bool>(value))
        return std::nullopt;
    const QString text = std::get<QString>(value).trimmed();
    bool ok = false;
    // Whole numbers are parsed as integers first because a double keeps only 53 bits and would
    // round large ones. "1700000000.7" fails here and reaches the real-number parse, which gives
    // 1700000000.
    const qint64 whole = text.toLongLong(&ok, 10);
    if (ok)
        return whole;
    const double real = QLocale::c().toDouble(text, &ok);
    return ok ? truncated(real) : std::nullopt;
}

std::optional<MeasureSleepTelemetry> sleepTelemetryFrom(const cloud::TsKvEntries& entries)
{
    std::optional<cloud::KvValue> sleep, sleepTs, wakeTs, nextTs;
    for (const auto& entry : entries) {
        const QString key = entry->getKey();
        if (key == QLatin1String("measureSleep"))
            sleep = entry->getValue();
        else if (key == QLatin1String("sleepTs"))
            sleepTs = entry->getValue();
        else if (key == QLatin1String("wakeTs"))
            wakeTs = entry->getValue();
        else if (key == QLatin1String("nextMeasureTs"))
            nextTs = entry->getValue();
    }
    // An absent key and a value that cannot be read both end as an empty field, so later code need
    // not tell them apart.
    auto asInt = [](const std::optional<cloud::KvValue>& v) {
        return v ? readTelemetryInt(*v) : std::optional<qint64>();
    };
    MeasureSleepTelemetry out{sleep ? readTelemetryBool(*sleep) : std::nullopt, asInt(sleepTs), asInt(wakeTs),
                              asInt(nextTs)};
    // Also true when keys did arrive but none was readable, for example a lone measureSleep of
    // "maybe".
    if (out == MeasureSleepTelemetry{})
        return std::nullopt;
    return out;
}

bool isSleepingNow(const std::optional<MeasureSleepTelemetry>& telemetry, qint64 nowSeconds)
{
    // The interval is half open: with sleepTs 100 and wakeTs 200, seconds 100 to 199 count as
    // asleep and 200 as awake. A missing flag or bound means not asleep.
    return telemetry && telemetry->measureSleep.value_or(false) && telemetry->sleepTs && telemetry->wakeTs
           && *telemetry->sleepTs <= nowSeconds && nowSeconds < *telemetry->wakeTs;
}

// The order of the tests is the priority: a running measurement hides a manual pause, and both
// hide sleep. An enabled plan on a sleeping instrument therefore shows as sleeping, not planned.
// The switch alone is enough for planned, even with no status at all.
SchedulePhase schedulePhase(const std::optional<MeasureScheduleStatus>& status, bool sleepingNow, bool enableSwitchOn)
{
    if (status && status->measuring)
        return SchedulePhase::measuring;
    if (status && status->manualPaused)
        return SchedulePhase::paused;
    if (sleepingNow)
        return SchedulePhase::sleeping;
    if ((status && status->configured && status->enabled) || enableSwitchOn)
        return SchedulePhase::planned;
    return SchedulePhase::idle;
}

QString scheduleStatusText(SchedulePhase phase, const std::optional<MeasureScheduleStatus>& status)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    switch (phase) {
    case SchedulePhase::sleeping:
        return t.schedulePanelSleeping();
    case SchedulePhase::measuring:
        // Without a status the measurement is described as manual.
        return status && status->runningBySchedule ? t.schedulePanelAutoMeasuring() : t.schedulePanelManualMeasuring();
    case SchedulePhase::paused:
        return t.schedulePanelPaused();
    case SchedulePhase::planned:
        return t.schedulePanelPlanned();
    case SchedulePhase::idle:
        break;
    }
    return t.schedulePanelIdle();
}

QColor schedulePhaseColor(SchedulePhase phase)
{
    switch (phase) {
    case SchedulePhase::sleeping:
        return schedule_look::kSecondaryText;
    case SchedulePhase::measuring:
        return kSuccess;
    case SchedulePhase::paused:
        return schedule_look::kWarning;
    case SchedulePhase::planned:
        return schedule_look::brand();
    case SchedulePhase::idle:
        break;
    }
    return kTertiaryText;
}

QString formatEpochSeconds(qint64 seconds, l10n::Language language)
{
    // Zero and negative times stand for "not set", so the epoch itself is never displayed.
    if (seconds < 1)
        return QStringLiteral("-");
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    return QLocale::c().toString(moment, numericDatePattern(language) + QStringLiteral(" HH:mm:ss"));
}

QString formatNextStartAt(const std::optional<QString>& text, l10n::Language language)
{
    if (!text || text->isEmpty())
        return QStringLiteral("-");
    // Turns "2024-05-01 08:30:00" into "2024-05-01T08:30:00" for the ISO parser. Trimming first
    // ensures that the blank found is not a leading one.
    QString iso = text->trimmed();
    const qsizetype blank = iso.indexOf(u' ');
    if (blank >= 0)
        iso[blank] = u'T';
    QDateTime moment = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(iso, Qt::ISODate);
    // Hands back the text as received, not the trimmed copy with its inserted T.
    if (!moment.isValid())
        return *text;
    // A zone in the text is shown as UTC; a bare local time is shown as the
    // instrument wrote it, in its own zone, not converted to ours.
    if (moment.timeSpec() != Qt::LocalTime)
        moment = moment.toUTC();
    // "2024-05-01T08:30:00+08:00" comes out as 00:30, the same text without the offset as 08:30.
    return QLocale::c().toString(moment, dateTimePattern(language));
}

std::optional<QString> nextStartLabel(SchedulePhase phase, const std::optional<MeasureScheduleStatus>& status,
                                      const std::optional<MeasureSleepTelemetry>& telemetry, l10n::Language language)
{
    // While asleep the cloud's own next time takes precedence; if it is absent or not positive,
    // the status's nextStartAt is used as in the other phases.
    if (phase == SchedulePhase::sleeping && telemetry && telemetry->nextMeasureTs && *telemetry->nextMeasureTs > 0)
        return formatEpochSeconds(*telemetry->nextMeasureTs, language);
    if (!status)
        return std::nullopt;
    const QString text = formatNextStartAt(status->nextStartAt, language);
    // Relies on the exact placeholder formatNextStartAt returns; change both together.
    if (text == QLatin1String("-"))
        return std::nullopt;
    return text;
}

bool isMeasureScheduleResponseSuccess(const MeasureScheduleResponse& reply)
{
    const QString code = reply.code.trimmed().toLower();
    return code == QLatin1String("0") || code == QLatin1String("200")
           || reply.msg.trimmed().toLower() == QLatin1String("success");
}

// Only these two fields are set; the others keep the defaults of MeasureSchedule. The plan starts
// disabled, so a fallback never looks like an active schedule.
MeasureSchedule defaultSchedulePlan(bool rotatable)
{
    MeasureSchedule plan;
    plan.enabled = false;
    plan.measureMode = rotatable ? MeasureScheduleMode::cruise : MeasureScheduleMode::sync;
    return plan;
}

}  // namespace client
