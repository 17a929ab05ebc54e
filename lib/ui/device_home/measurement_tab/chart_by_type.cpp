/*
 * Turns a chart state into the inputs of a data view: series, title, rows newest first, and a
 * refresh action. The chart type picks one of two paths: displacement with its fixed pair of
 * series, or a metric group whose fields also decide which readings are pulled from each row. Both
 * paths read either the live buffer or the history, as the query says, and cut the live rows to
 * the time window. Rows copied into columns are ordered at the end, while displacement history
 * that is already in order is passed on as a view over the shared list.
 */
#include "ui/device_home/measurement_tab/chart_by_type.h"

#include "base/l10n/gen/app_l10n.h"
#include "state/measurement_chart_bloc.h"

#include <QPointer>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace client {
namespace {

const QColor kBlue{0x21, 0x96, 0xF3};
const QColor kRed{0xF4, 0x43, 0x36};
const QColor kOrange{0xFF, 0x98, 0x00};
const QColor kPurple{0x9C, 0x27, 0xB0};
const QColor kGreen{0x4C, 0xAF, 0x50};
const QColor kAmber{0xFF, 0xC1, 0x07};
const QColor kGrey{0x9E, 0x9E, 0x9E};

// Fills the place of a missing live sigma, so that both value columns stay as long as the times
// and one index means the same row in all of them.
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

Field field(const QColor& color, const char* key, const QString& label, const char* unit)
{
    // "°C" is not plain ASCII, so the unit is decoded as UTF-8; environmentRows compares the
    // result with the same text to recognise temperatures.
    return {color, QString::fromLatin1(key), label, QString::fromUtf8(unit)};
}

// Puts the rows newest first, ties in their given order. The live buffers come
// oldest first and the history newest first, so neither needs a sort or a copy.
void newestFirst(DataRows& rows, bool knownNewestFirst = false)
{
    QList<qint64>& times = rows.timesMs;
    // Equal neighbours pass this check, so ties keep their order, and an empty list returns here
    // too.
    if (knownNewestFirst || std::is_sorted(times.begin(), times.end(), std::greater<>()))
        return;
    if (std::is_sorted(times.begin(), times.end())) {
        // Times and every value column are turned over the same range; skipping one would pair
        // values with another row's time.
        const auto reverseRange = [&rows](qsizetype from, qsizetype to) {
            std::reverse(rows.timesMs.begin() + from, rows.timesMs.begin() + to);
            for (QList<double>& column : rows.values)
                std::reverse(column.begin() + from, column.begin() + to);
        };
        // Times 1, 2a, 2b, 3 become 3, 2b, 2a, 1 here; the loop below then turns the pair of twos
        // back, giving 3, 2a, 2b, 1.
        reverseRange(0, times.size());
        // Equal times came out reversed: turn each run back.
        for (qsizetype start = 0; start < times.size();) {
            qsizetype end = start + 1;
            while (end < times.size() && times.at(end) == times.at(start))
                ++end;
            if (end - start > 1)
                reverseRange(start, end);
            start = end;
        }
        return;
    }
    // In neither order: sort indices instead of rows, then apply the one order to times and
    // columns alike. Times 5, 9, 5 give the order 1, 0, 2, the stable sort keeping the two fives
    // as they stood.
    std::vector<qsizetype> order(static_cast<std::size_t>(times.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&times](qsizetype a, qsizetype b) { return times.at(a) > times.at(b); });
    const auto permute = [&order](const auto& list) {
        std::decay_t<decltype(list)> out;
        out.reserve(list.size());
        for (const qsizetype i : order)
            out.append(list.at(i));
        return out;
    };
    times = permute(times);
    for (QList<double>& column : rows.values)
        column = permute(column);
}

// The old end of the window is exclusive: with `nowMs` 10000 and a count of 3000, a row at 7000 is
// out and one at 7001 is in. Nothing is cut at the new end, and a query without a duration keeps
// all rows.
bool inWindow(const ChartQueryData1& query, qint64 nowMs, qint64 ts)
{
    return !query.duration() || ts > nowMs - query.duration()->count();
}

DataRows displacementRows(const MeasurementChartState& state, qint64 nowMs)
{
    const ChartQueryData1& q = state.chartQuery;
    DataRows rows;
    rows.values.resize(2);
    QList<qint64>& times = rows.timesMs;
    QList<double>& xs = rows.values[0];
    QList<double>& ys = rows.values[1];
    if (q.isRealtime()) {
        // The end iterator doubles as "no buffer": a query without a target, or a target without
        // live data, yields two empty columns.
        const auto found = q.targetId() ? state.chartData.constFind(*q.targetId()) : state.chartData.constEnd();
        if (found != state.chartData.constEnd()) {
            for (const DisplacementPoint& point : *found) {
                if (!inWindow(q, nowMs, point.timestampMs))
                    continue;
                times.append(point.timestampMs);
                xs.append(point.sigmaX.value_or(kNoNumber));
                ys.append(point.sigmaY.value_or(kNoNumber));
            }
        }
    } else {
        const QList<DisplacementRow>& history = state.historyData.displacement.rows;
        const qsizetype n = history.size();
        const DisplacementRow* from = history.constData();
        // The store's order, as the store saw it or checked here; then the rows are
        // read where they lie.
        bool falling = true;
        // Stops at the first time that rises; equal times still count as falling. A history of no
        // rows or one row passes as well, so it also takes the view path below.
        if (!state.historyData.displacement.newestFirst)
            for (qsizetype i = 1; falling && i < n; ++i)
                falling = from[i].ts <= from[i - 1].ts;
        if (falling) {
            // The records stand in for the columns, so the two empty ones made above are dropped.
            rows.values.clear();
            // A copy of the list shares its rows and keeps them alive.
            auto kept = std::make_shared<const QList<DisplacementRow>>(history);
            RecordRows records;
            // Taken from the kept copy, whose storage `keep` holds alive, and read before `kept`
            // is moved away below.
            records.base = reinterpret_cast<const char*>(kept->constData());
            records.count = n;
            // Stride and offsets describe where a field lies: the time of row i is at base + i *
            // stride + timeOffset.
            records.stride = sizeof(DisplacementRow);
            records.timeOffset = offsetof(DisplacementRow, ts);
            records.valueOffsets = {offsetof(DisplacementRow, sigmaX), offsetof(DisplacementRow, sigmaY)};
            records.keep = std::move(kept);
            // Blocks made for another number of rows would not describe this list, so they are
            // attached on an exact match only.
            if (const auto& blocks = state.historyData.displacement.sigmaBlocks; blocks && blocks->rows == n)
                records.blocks = blocks;
            rows.records = std::move(records);
            return rows;
        }
        // Reached when the history is out of order: it is copied into columns, which newestFirst
        // can then rearrange without touching the state.
        times.reserve(n);
        xs.reserve(n);
        ys.reserve(n);
        for (qsizetype i = 0; i < n; ++i) {
            times.append(from[i].ts);
            xs.append(from[i].sigmaX);
            ys.append(from[i].sigmaY);
        }
    }
    newestFirst(rows);
    return rows;
}

// Resolves each field to its reading's position once, before the row loop. `keyIndex`, `celsius`
// and `rows.values` all follow the order of `fields`, so index i means the same series throughout.
DataRows environmentRows(const MeasurementChartState& state, const QList<Field>& fields, qint64 nowMs)
{
    const ChartQueryData1& q = state.chartQuery;
    const QList<EnvstatusRow>& source = q.isRealtime() ? state.envChartData : state.historyData.environment;
    std::vector<std::size_t> keyIndex;
    std::vector<bool> celsius;
    for (const Field& f : fields) {
        keyIndex.push_back(static_cast<std::size_t>(EnvstatusRepository::readingKeys().indexOf(f.key)));
        celsius.push_back(f.unit == QStringLiteral("°C"));
    }
    DataRows rows;
    rows.values.resize(fields.size());
    for (const EnvstatusRow& row : source) {
        if (q.isRealtime() && !inWindow(q, nowMs, row.ts))
            continue;
        bool kept = true;
        // One bad reading drops the whole row, which keeps the columns equally long: a device
        // temperature row without its cpuTemp loses wyBottomTemp too. The bound is strict, so -273
        // itself is dropped and -272.9 kept.
        for (std::size_t i = 0; kept && i < keyIndex.size(); ++i) {
            const std::optional<double>& v = row.values.at(keyIndex[i]);
            kept = v && std::isfinite(*v) && (!celsius[i] || *v > -273);
        }
        if (!kept)
            continue;
        rows.timesMs.append(row.ts);
        // The check above found a number in each of these readings, so they can be dereferenced.
        for (std::size_t i = 0; i < keyIndex.size(); ++i)
            rows.values[static_cast<qsizetype>(i)].append(*row.values.at(keyIndex[i]));
    }
    newestFirst(rows);
    return rows;
}

}  // namespace

QList<Field> displacementFields()
{
    return {field(kBlue, "sigmaX", QStringLiteral("X"), "mm"), field(kRed, "sigmaY", QStringLiteral("Y"), "mm")};
}

// The keys are looked up in EnvstatusRepository::readingKeys() by environmentRows, so a new field
// needs a key from that list. The order here becomes the column order of the rows.
QList<Field> buildEnvFields(MeasurementMetricGroup group)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    switch (group) {
    case MeasurementMetricGroup::environmentTemperature: return {field(kOrange, "outSideTemp", t.dvOutsideTemp(), "°C")};
    case MeasurementMetricGroup::environmentHumidity: return {field(kBlue, "outSideWet", t.dvOutsideWet(), "%RH")};
    case MeasurementMetricGroup::environmentPressure: return {field(kPurple, "wyBottomPressure", t.dvPressure(), "hPa")};
    case MeasurementMetricGroup::deviceVoltage: return {field(kGreen, "wyBat", t.dvBattery(), "V")};
    case MeasurementMetricGroup::deviceTemperature:
        return {field(kRed, "wyBottomTemp", t.dvShellTemp(), "°C"), field(kOrange, "cpuTemp", t.dvCpuTemp(), "°C")};
    case MeasurementMetricGroup::ambientIlluminance: return {field(kAmber, "alsLx", t.dvIlluminance(), "lx")};
    case MeasurementMetricGroup::ambientRawChannel:
        return {field(kGrey, "alsC", t.dvClearChannel(), "count"), field(kRed, "alsR", t.dvRedChannel(), "count"),
                field(kGreen, "alsG", t.dvGreenChannel(), "count"), field(kBlue, "alsB", t.dvBlueChannel(), "count"),
                field(kPurple, "alsIr", t.dvInfraredChannel(), "count")};
    }
    // The switch has no default; a value outside the listed groups ends here with no series.
    return {};
}

QString metricGroupTitle(MeasurementMetricGroup group)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    switch (group) {
    case MeasurementMetricGroup::environmentTemperature:
    case MeasurementMetricGroup::deviceTemperature: return t.dvTitleTemperature();
    case MeasurementMetricGroup::environmentHumidity: return t.dvTitleHumidity();
    case MeasurementMetricGroup::environmentPressure: return t.dvTitlePressure();
    case MeasurementMetricGroup::deviceVoltage: return t.dvTitleVoltage();
    case MeasurementMetricGroup::ambientIlluminance: return t.dvTitleIlluminance();
    case MeasurementMetricGroup::ambientRawChannel: return t.dvTitleRawChannel();
    }
    return {};
}

DataViewInputs buildChartByType(const MeasurementChartState& state, qint64 nowMs, std::function<void()> onRefresh)
{
    const ChartQueryData1& q = state.chartQuery;
    DataViewInputs inputs;
    inputs.isRealtime = q.isRealtime();
    inputs.onRefresh = std::move(onRefresh);
    if (q.chartType() == MeasurementType::displacement) {
        inputs.fields = displacementFields();
        inputs.title = l10n::AppL10n::of().dvTitleDisplacement();
        inputs.rows = displacementRows(state, nowMs);
        return inputs;
    }
    // The fields have to be built before the rows, because environmentRows takes its keys and
    // units from them.
    const MeasurementMetricGroup group =
        q.chartMetricGroup().value_or(ChartQueryData1::defaultGroup(q.chartType()).value());
    inputs.fields = buildEnvFields(group);
    inputs.title = metricGroupTitle(group);
    inputs.rows = environmentRows(state, inputs.fields, nowMs);
    return inputs;
}

// The kind of data to clear is fixed now, so the refresh matches the view it was built for even if
// the query changes later. QPointer turns null when the bloc is destroyed, which makes a refresh
// that outlives it do nothing.
DataViewInputs buildChartByType(const MeasurementChartState& state, qint64 nowMs, MeasurementChartBloc& bloc)
{
    const bool displacement = state.chartQuery.chartType() == MeasurementType::displacement;
    QPointer<MeasurementChartBloc> target(&bloc);
    return buildChartByType(state, nowMs, [target, displacement] {
        if (!target || target->isClosed())
            return;
        if (displacement)
            target->add(ClearChartData{});
        else
            target->add(ClearEnvChartData{});
    });
}

}  // namespace client
