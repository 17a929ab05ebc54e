/*
 * Reads work-order members on top of the ziv readers, adding ids wrapped in objects and times
 * given as numbers.
 */
#include "cloud/model/workorder_values.h"

#include "cloud/model/ziv_values.h"


namespace cloud::workorder {

using client::Json;

std::optional<QString> stringValue(const Json& value)
{
    const Json* at = &value;
    // Goes down through nested ids, so {"id": {"id": "7"}} gives "7"; an object without a usable
    // id stops the walk and reads as its JSON text.
    while (at->is_object()) {
        const Json& id = ziv::member(*at, "id");
        if (id.is_null())
            break;
        at = &id;
    }
    return ziv::stringValue(*at);
}

QString textValue(const Json& value) { return stringValue(value).value_or(QString()); }

std::optional<QDateTime> dateTimeValue(const Json& value)
{
    // Only a JSON number counts as milliseconds; the text "20240115" is read as a date.
    if (value.is_number()) {
        const auto ms = ziv::intValue(value);
        if (!ms)
            return std::nullopt;
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(*ms, Qt::LocalTime);
        return local.isValid() ? std::optional<QDateTime>(local) : std::nullopt;
    }
    const auto text = ziv::stringValue(value);
    return text ? ziv::parseIsoDateTime(*text) : std::nullopt;
}

}  // namespace cloud::workorder
