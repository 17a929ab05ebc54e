#pragma once

// The cells of one worksheet's XML as the export writes it: per row, each cell's
// reference, style index, type and text (the inline string or the number).

#include <QByteArray>
#include <QList>
#include <QString>

namespace native_test {

struct Cell {
    QString ref;    // "A1"
    QString style;  // the s attribute, empty when none
    QString type;   // the t attribute ("inlineStr", "str", …), empty for a number
    QString text;   // the inline string or the <v> value
    bool formula = false;
};

[[nodiscard]] QList<QList<Cell>> sheetRows(const QByteArray& xml);

// The sheet names of xl/workbook.xml, in order.
[[nodiscard]] QStringList sheetNames(const QByteArray& workbookXml);

}  // namespace native_test
