#pragma once

// The point data overview's CSV download: the file's text (UTF-8, no byte-order
// mark, LF after every line, the header "monitoring_point ,metric,ts,value") and its
// writing into a folder of the documents directory under a name that is never an
// existing file's.

#include "view_models/office/point_detail_values.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace client {

struct TelemetryCsvRow {
    QString pointKey;
    QString metric;
    QDateTime ts;  // written in its own zone's offset
    double value = 0;
};

struct CsvBuildRequest {
    QList<TelemetryCsvRow> rows;
};

struct CsvSaveRequest {
    QString documentsRoot;  // the folder every download must stay inside
    QString folder;         // under documentsRoot: the project's asset id, made one safe segment
    QString projectName;
    QString metric;
    QDateTime date;  // names the file only
    QString csvText;
};

struct CsvSaveResult {
    bool success = false;
    QString message;  // "保存成功", or "保存失败: " + the error
    QString path;     // the file written
};

inline constexpr const char* kTelemetryCsvHeader = "monitoring_point ,metric,ts,value";

[[nodiscard]] QString buildTelemetryCsv(const CsvBuildRequest& request);
// A field quoted when it holds a comma, a double quote, a line feed or a carriage
// return (inner quotes doubled); a text field starting with = + - @ gets a leading '
// first, so spreadsheets do not run it.
[[nodiscard]] QString escapeCsvText(const QString& text);
// 2024-03-05T08:09:10.045+08:00, in the date-time's own offset.
[[nodiscard]] QString csvTimestamp(const QDateTime& ts);
// The shortest text that reads back as the same double; "1.0", "1e-7", "1e+21",
// "-0.0", "NaN", "Infinity".
[[nodiscard]] QString csvNumber(double value);
// Trimmed, "data" when empty, \ / : * ? " < > | and control characters as "_".
[[nodiscard]] QString sanitizeCsvNamePart(const QString& text);
// <project>_<metric>_<yyyy-MM-dd>.csv, or with "_<n>" before ".csv" for n ≥ 2.
[[nodiscard]] QString telemetryCsvFileName(const QString& projectName, const QString& metric, const QDate& date,
                                           int suffix = 1);

// Rows of every series by time, then series key.
[[nodiscard]] QList<TelemetryCsvRow> telemetryCsvRows(const SeriesData& series, const QString& metric);

// Creates the folder as needed and the file exclusively, taking the next suffix while
// the name is taken (also when it appears meanwhile); never raises.
[[nodiscard]] CsvSaveResult saveTelemetryCsv(const CsvSaveRequest& request);

}  // namespace client
