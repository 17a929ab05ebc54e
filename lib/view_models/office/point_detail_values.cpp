/*
 * Turns the query choices, telemetry values and picked days of the overview into the ranges,
 * numbers, series and texts it shows. The functions keep no state beyond constant tables, so calls
 * need no order; apart from their arguments they depend on the local time zone and the
 * translations. Values enter through parseNumericValue or parseNumericText, and ordinary texts end
 * in parseDecimalText.
 */
#include "view_models/office/point_detail_values.h"

#include "base/l10n/gen/app_l10n.h"

#include <QSet>

#include <charconv>
#include <map>

namespace client {

cloud::Aggregation platformAggregation(AggregationType type)
{
    switch (type) {
    case AggregationType::none:
        return cloud::Aggregation::NONE;
    case AggregationType::average:
        return cloud::Aggregation::AVG;
    case AggregationType::max:
        return cloud::Aggregation::MAX;
    case AggregationType::min:
        return cloud::Aggregation::MIN;
    }
    return cloud::Aggregation::NONE;
}

const QStringList& historyPresets()
{
    static const QStringList presets{QStringLiteral("3d"), QStringLiteral("7d"), QStringLiteral("30d"),
                                     QStringLiteral("90d")};
    return presets;
}

const QList<int>& aggregationIntervalHours()
{
    static const QList<int> hours{2, 5, 10, 12, 24};
    return hours;
}

int presetDays(const QString& preset)
{
    static const std::map<QString, int> days{
        {QStringLiteral("3d"), 3}, {QStringLiteral("7d"), 7}, {QStringLiteral("30d"), 30}, {QStringLiteral("90d"), 90}};
    const auto it = days.find(preset);
    // "custom" is not in the table either and would count as 3 days, so historyTimeRange deals
    // with it before asking here.
    return it == days.end() ? 3 : it->second;
}

std::optional<qint64> realtimeWindowMs(RealtimeMode mode)
{
    switch (mode) {
    case RealtimeMode::latest:
        return std::nullopt;
    case RealtimeMode::last1Min:
        return 60'000;
    case RealtimeMode::last3Min:
        return 180'000;
    }
    return std::nullopt;
}

std::pair<QDateTime, QDateTime> historyTimeRange(const QString& preset, const QDateTime& customStart,
                                                 const QDateTime& customEnd, const QDateTime& now)
{
    if (preset == QLatin1String("custom")) {
        if (customStart < customEnd)
            return {customStart, customEnd};
        return {customEnd, customStart};
    }
    // Today counts as one of the preset's days, hence the n − 1 below: "3d" asked on a Wednesday
    // at 15:00 goes back 48 hours from midnight to Monday 00:00. The day count is widened to
    // qint64 first because the 29 days of "30d" are 2,505,600,000 ms, more than a 32-bit int
    // holds.
    const QDateTime midnight(now.toLocalTime().date(), QTime(0, 0), Qt::LocalTime);
    // Hours, not calendar days: across a daylight-saving change the start moves with
    // the clock's hours as the platform counts them.
    const QDateTime start = midnight.addMSecs(-qint64(presetDays(preset) - 1) * 24 * 3600 * 1000);
    return {start, now};
}

std::optional<double> parseDecimalText(const QString& text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end)
        return std::nullopt;
    double value = 0;
    // from_chars ignores the locale, so the decimal separator is a point, and it takes no leading
    // "+", which is why that was skipped above. "1e3" gives 1000; "12 kW" stops at the space, so
    // `at` is not `end` and the result is none, as it is for a number beyond double's range.
    const auto [at, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

std::optional<double> parseNumericValue(const cloud::KvValue& value, bool isJson)
{
    if (const auto* n = std::get_if<qint64>(&value))
        return static_cast<double>(*n);
    if (const auto* d = std::get_if<double>(&value))
        return *d;
    if (const auto* b = std::get_if<bool>(&value))
        return *b ? 1.0 : 0.0;
    // Tested after the number and truth alternatives, so the flag matters for texts alone: a
    // flagged "12" gives none. What gets past here must hold a QString, or std::get throws.
    if (isJson)
        return std::nullopt;
    return parseNumericText(std::get<QString>(value));
}

std::optional<double> parseNumericText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Compared untrimmed and with case, so " true" or "True" goes on to the decimal parser and
    // gives none.
    if (*text == QLatin1String("true"))
        return 1.0;
    if (*text == QLatin1String("false"))
        return 0.0;
    return parseDecimalText(*text);
}

QString uniquePointKey(const MonitoringPoint& point, const QList<MonitoringPoint>& selected)
{
    // The count takes in the point itself when it is selected, so one match still means a unique
    // label.
    const auto same = std::count_if(selected.begin(), selected.end(),
                                    [&point](const MonitoringPoint& p) { return p.label == point.label; });
    if (same <= 1)
        return point.label;
    return point.label + QStringLiteral(" (") + point.id.id().left(8) + QLatin1Char(')');
}

QStringList availableMetrics(const QList<MonitoringPoint>& points)
{
    QStringList out;
    QSet<QString> seen;
    for (const MonitoringPoint& point : points) {
        for (const QString& field : point.fields) {
            // Trimmed before the lookup, so " temp" and "temp" give one entry; case counts, so
            // "Temp" is another.
            const QString code = field.trimmed();
            if (code.isEmpty() || seen.contains(code))
                continue;
            seen.insert(code);
            out << code;
        }
    }
    return out;
}

SeriesData filterRealtime(const SeriesData& buffers, RealtimeMode mode, qint64 nowMs)
{
    const auto window = realtimeWindowMs(mode);
    if (!window)
        return buffers;
    // With nowMs at 200,000 and last1Min the cutoff is 140,000, and a sample stamped exactly
    // 140,000 is kept. A point with no sample left keeps its entry, with an empty list.
    const qint64 cutoff = nowMs - *window;
    SeriesData out;
    out.reserve(buffers.size());
    for (const auto& [id, samples] : buffers) {
        QList<TelemetryPoint> kept;
        // Buffers keep arrival order, which need not be time order: look at each.
        for (const TelemetryPoint& p : samples) {
            if (p.ts >= cutoff)
                kept.append(p);
        }
        out.append({id, std::move(kept)});
    }
    return out;
}

CustomRange pickCustomDate(CustomRange range, QDate day, bool isStart)
{
    const QDateTime dayStart(day, QTime(0, 0), Qt::LocalTime);
    const QDateTime dayEnd(day, QTime(23, 59, 59, 999), Qt::LocalTime);
    // Picking Friday as the start of a Monday to Tuesday range moves the end to Friday
    // 23:59:59.999, so the range covers that one day instead of running backwards.
    if (isStart) {
        range.start = dayStart;
        if (range.start > range.end)
            range.end = dayEnd;
    } else {
        range.end = dayEnd;
        if (range.end < range.start)
            range.start = dayStart;
    }
    return range;
}

QString realtimeModeLabel(RealtimeMode mode)
{
    const auto& t = l10n::AppL10n::of();
    switch (mode) {
    case RealtimeMode::latest:
        return t.realtimeLatest();
    case RealtimeMode::last1Min:
        return t.realtimeLast1Min();
    case RealtimeMode::last3Min:
        return t.realtimeLast3Min();
    }
    return {};
}

QString presetDaysLabel(const QString& preset)
{
    return l10n::AppL10n::of().durationDays(presetDays(preset));
}

QString aggregationTypeLabel(AggregationType type)
{
    const auto& t = l10n::AppL10n::of();
    switch (type) {
    case AggregationType::none:
        return t.aggregationNone();
    case AggregationType::average:
        return t.aggregationAverage();
    case AggregationType::max:
        return t.aggregationMax();
    case AggregationType::min:
        return t.aggregationMin();
    }
    return {};
}

QString durationLabel(qint64 hours)
{
    const auto& t = l10n::AppL10n::of();
    // 48 reads as 2 days and 36 as 36 hours; 0 fails the first test and reads as hours.
    if (hours >= 24 && hours % 24 == 0)
        return t.durationDays(static_cast<int>(hours / 24));
    return t.durationHours(static_cast<int>(hours));
}

QString selectedPointsText(const QList<MonitoringPoint>& selected)
{
    const auto& t = l10n::AppL10n::of();
    if (selected.isEmpty())
        return t.monitoringPointNotSelected();
    if (selected.size() > 3)
        return t.pointsSelectedCount(static_cast<int>(selected.size()));
    QStringList labels;
    for (const MonitoringPoint& p : selected)
        labels << p.label;
    return labels.join(QStringLiteral("、"));
}

}  // namespace client
