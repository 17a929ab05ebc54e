#pragma once

// What a DataView is given: time-stamped rows, a title, the series and what its
// refresh does. The view knows nothing about instruments.
//
// Rows are held as columns (one time list, one value list per series, NaN where a
// row has no number), so a million-row history is a few flat arrays, shared on
// copy, not a map per row.

#include "store/row_blocks.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace client {

// One series of the chart and one column of the table.
struct Field {
    QColor color;
    QString key;    // the value's key in a row; hidden series are named by it
    QString label;  // legend entry and column caption
    QString unit;

    bool operator==(const Field&) const = default;
};

// "X(mm)": the table's column caption.
[[nodiscard]] QString fieldCaption(const Field& field);

// Rows read where they lie, as a store gave them: record i starts at base + i ×
// stride, its time (qint64) `timeOffset` bytes in, its value of column c (double)
// `valueOffsets[c]` bytes in; `keep` holds the records alive.
struct RecordRows {
    const char* base = nullptr;
    qsizetype count = 0;
    qsizetype stride = 0;
    qsizetype timeOffset = 0;
    QList<qsizetype> valueOffsets;
    std::shared_ptr<const void> keep;
    // Value column c's extremes by blocks of these very rows (block column c), when
    // the store made them.
    std::shared_ptr<const RowBlocks> blocks;

    [[nodiscard]] qint64 time(qsizetype row) const
    {
        qint64 t;
        std::memcpy(&t, base + row * stride + timeOffset, sizeof t);
        return t;
    }
    [[nodiscard]] double value(qsizetype column, qsizetype row) const
    {
        double v;
        std::memcpy(&v, base + row * stride + valueOffsets.at(column), sizeof v);
        return v;
    }
};

// Either packed columns or records read in place (a history of a million rows is
// drawn without a copy); readers go through the accessors.
struct DataRows {
    QList<qint64> timesMs;        // in the order shown; empty when `records` is set
    QList<QList<double>> values;  // one column per series, as long as timesMs
    std::optional<RecordRows> records;

    [[nodiscard]] qsizetype size() const { return records ? records->count : timesMs.size(); }
    [[nodiscard]] bool isEmpty() const { return size() == 0; }
    [[nodiscard]] qint64 timeAt(qsizetype row) const { return records ? records->time(row) : timesMs.at(row); }
    [[nodiscard]] double valueAt(qsizetype column, qsizetype row) const
    {
        return records ? records->value(column, row) : values.at(column).at(row);
    }
    [[nodiscard]] QDateTime timestamp(qsizetype row) const { return QDateTime::fromMSecsSinceEpoch(timeAt(row)); }
    // The first row at `timeMs`, or -1.
    [[nodiscard]] qsizetype indexOfTime(qint64 timeMs) const;
    // Copies, for readers that want lists.
    [[nodiscard]] QList<qint64> timeList() const;
    [[nodiscard]] QList<double> valueList(qsizetype column) const;
};

struct DataViewInputs {
    DataRows rows;
    bool isRealtime = true;
    QString title;
    QList<Field> fields;
    std::function<void()> onRefresh;
};

struct ValueRange {
    double min;
    double max;

    bool operator==(const ValueRange&) const = default;
};

// The range of every finite value of the given columns; a single value v widened by
// |v| × 0.1 each way (by 1 when v is 0). None when no finite value is there.
[[nodiscard]] std::optional<ValueRange> sharedValueRange(const DataRows& rows, const QList<qsizetype>& columns);
// The same widening of the lowest and highest finite value found; none when low > high.
[[nodiscard]] std::optional<ValueRange> paddedRange(double low, double high);

// A value as the table shows it: to two decimals without trailing zeros, "null" for
// no number.
[[nodiscard]] QString plainValueText(double value);

}  // namespace client
