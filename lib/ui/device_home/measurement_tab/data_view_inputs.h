#pragma once

// What a DataView is given: time-stamped rows, a title, the series and what its
// refresh does. The view knows nothing about instruments.
//
// Rows are held as columns (one time list, one value list per series, NaN where a
// row has no number), so a million-row history is a few flat arrays, shared on
// copy, not a map per row.

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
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

struct DataRows {
    QList<qint64> timesMs;        // in the order shown
    QList<QList<double>> values;  // one column per series, as long as timesMs

    [[nodiscard]] qsizetype size() const { return timesMs.size(); }
    [[nodiscard]] bool isEmpty() const { return timesMs.isEmpty(); }
    [[nodiscard]] QDateTime timestamp(qsizetype row) const { return QDateTime::fromMSecsSinceEpoch(timesMs.at(row)); }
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

// A value as the table shows it: to two decimals without trailing zeros, "null" for
// no number.
[[nodiscard]] QString plainValueText(double value);

}  // namespace client
