/*
 * Reads rows in either storage form, packed columns or records in place, for callers that want a
 * position, a list or a value range, and turns captions and numbers into display text. Each row
 * reader tests `records` once and then stays with that form. The range functions meet in
 * paddedRange, which takes a low above its high as the sign that nothing finite was found.
 */
#include "ui/device_home/measurement_tab/data_view_inputs.h"

#include "ui/device_home/measurement_tab/value_extremes.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace client {

QString fieldCaption(const Field& field)
{
    return field.label + QLatin1Char('(') + field.unit + QLatin1Char(')');
}

// A plain scan from the front, so the rows need no particular order and the first of several equal
// times wins.
qsizetype DataRows::indexOfTime(qint64 timeMs) const
{
    if (!records)
        return timesMs.indexOf(timeMs);
    for (qsizetype i = 0; i < records->count; ++i)
        if (records->time(i) == timeMs)
            return i;
    return -1;
}

QList<qint64> DataRows::timeList() const
{
    // The packed list is returned as it is, and Qt shares its data until one side writes; records
    // are unpacked into a new list.
    if (!records)
        return timesMs;
    QList<qint64> out;
    out.reserve(records->count);
    for (qsizetype i = 0; i < records->count; ++i)
        out.append(records->time(i));
    return out;
}

QList<double> DataRows::valueList(qsizetype column) const
{
    if (!records)
        return values.at(column);
    QList<double> out;
    out.reserve(records->count);
    for (qsizetype i = 0; i < records->count; ++i)
        out.append(records->value(column, i));
    return out;
}

std::optional<ValueRange> sharedValueRange(const DataRows& rows, const QList<qsizetype>& columns)
{
    // Reversed infinities let the first finite value replace both; with no columns they stay
    // reversed and the answer is none.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    if (rows.records) {
        for (const qsizetype column : columns) {
            for (qsizetype i = 0; i < rows.records->count; ++i) {
                const double v = rows.records->value(column, i);
                if (std::isfinite(v)) {
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            }
        }
    } else {
        for (const qsizetype column : columns) {
            const QList<double>& values = rows.values.at(column);
            const Extremes e = finiteExtremes(values.constData(), values.size());
            low = std::min(low, e.low);
            high = std::max(high, e.high);
        }
    }
    return paddedRange(low, high);
}

std::optional<ValueRange> paddedRange(double low, double high)
{
    if (low > high)
        return std::nullopt;
    if (low == high) {
        // The absolute value keeps min below max for negatives: -20 gets a pad of 2 and gives -22
        // to -18.
        const double pad = low == 0 ? 1.0 : std::abs(low) * 0.1;
        return ValueRange{low - pad, high + pad};
    }
    return ValueRange{low, high};
}

QString plainValueText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("null");
    // Two decimals, as the chart's labels and tooltip: a sum such as
    // 60.480000000000004 reads 60.48. Trailing zeros go, and so does the sign of a zero.
    QString text = QString::number(value, 'f', 2);
    // The decimal point stops this loop, so zeros of the whole part stay: 100.00 becomes "100."
    // here and "100" below.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

}  // namespace client
