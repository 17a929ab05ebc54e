/*
 * Reads single fields from loose JSON and builds the one-line texts used for logging. Read
 * failures leave here without the record's name, which the read wrapper adds when the call runs
 * inside it.
 */
#include "client/model/record_reader.h"

namespace client::record {

// Absent and null get separate messages, and both checks must stay ahead of the dereference, which
// needs an optional that holds a value.
qint64 whole(const Json& object, std::string_view key)
{
    const std::string label = "key \"" + std::string(key) + "\"";
    if (!json::has(object, key))
        throw JsonError("missing " + label);
    if (!json::hasValue(object, key))
        throw JsonError(label + " is null");
    return *json::readTruncatedOpt(object, key);
}

qint64 wholeOr(const Json& object, std::string_view key, qint64 fallback)
{
    return json::readTruncatedOpt(object, key).value_or(fallback);
}

double real(const Json& object, std::string_view key)
{
    return json::read<double>(object, key);
}

// Dumping a string would wrap it in quotes, so strings are taken directly.
QString textForm(const Json& value)
{
    if (value.is_string())
        return qs(value.get_ref<const std::string&>());
    return json::dumpString(value);
}

QString realText(double value)
{
    return json::dumpString(Json(value));
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString optText(const std::optional<QString>& value)
{
    return value ? *value : QStringLiteral("null");
}

QString optText(const std::optional<double>& value)
{
    return value ? realText(*value) : QStringLiteral("null");
}

QString optText(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

TextForm& TextForm::add(const QString& key, const QString& value)
{
    _parts << key + QStringLiteral(": ") + value;
    return *this;
}

// A name P with a = 1 and b = true gives P(a: 1, b: true); without parts it gives P().
QString TextForm::text() const
{
    return _name + _open + _parts.join(_separator) + _close;
}

}  // namespace client::record
