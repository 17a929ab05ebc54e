/*
 * Reads worksheet and workbook XML in one forward pass into rows of cells and a list of sheet
 * names. Malformed XML ends the pass, and what was read until then is returned without an error.
 */
#include "sheet_cells.h"

#include <QXmlStreamReader>

namespace native_test {

QList<QList<Cell>> sheetRows(const QByteArray& xml)
{
    QList<QList<Cell>> rows;
    QXmlStreamReader reader(xml);
    Cell* cell = nullptr;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const auto name = reader.name();
        if (name == u"row") {
            rows.append(QList<Cell>());
        } else if (name == u"c" && !rows.isEmpty()) {
            const auto attributes = reader.attributes();
            Cell added;
            added.ref = attributes.value(QLatin1String("r")).toString();
            added.style = attributes.value(QLatin1String("s")).toString();
            added.type = attributes.value(QLatin1String("t")).toString();
            rows.last().append(added);
            // Taken anew after each append, which may move the cells; text and formula elements
            // that follow belong to this cell.
            cell = &rows.last().last();
        } else if (cell && (name == u"t" || name == u"v")) {
            // Appended, not assigned, so a cell whose text is split over several elements gets all
            // of it.
            cell->text += reader.readElementText();
        } else if (cell && name == u"f") {
            cell->formula = true;
        }
    }
    return rows;
}

QStringList sheetNames(const QByteArray& workbookXml)
{
    QStringList names;
    QXmlStreamReader reader(workbookXml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"sheet")
            names.append(reader.attributes().value(QLatin1String("name")).toString());
    }
    return names;
}

}  // namespace native_test
