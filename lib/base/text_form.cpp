/*
 * Turns values into the one-line text used in logs. Reals, booleans, optionals and JSON values
 * each have a converter, and the composite ones call the simpler ones, so a real reads the same
 * alone, in an optional or deep inside JSON. TextForm collects such texts as fields and joins them
 * between its brackets when asked.
 */
#include "base/text_form.h"

#include <charconv>
#include <cmath>

namespace client {

QString listText(const QStringList& items)
{
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Shortest fixed digits in the range below take well under 64 characters, so the conversion's
    // error code is not consulted.
    char buffer[64];
    const double magnitude = std::fabs(value);
    // Zero is named apart because it lies below 1e-6 and would otherwise print with an exponent;
    // negative zero keeps its sign as -0.0.
    const bool plain = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (plain) {
        // Shortest fixed output drops the point of a whole number: 100.0 arrives as 100 and leaves
        // as 100.0, which tells it from an integer.
        if (!text.contains(QLatin1Char('.')))
            text += QStringLiteral(".0");
        return text;
    }
    // 1e+21 and 1e-7, as the instrument's own tools print them.
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString exponent = text.mid(e + 1);
    if (!exponent.startsWith(QLatin1Char('-')) && !exponent.startsWith(QLatin1Char('+')))
        exponent.prepend(QLatin1Char('+'));
    const QChar sign = exponent.at(0);
    QString digits = exponent.mid(1);
    // to_chars pads the exponent to two digits, so 1e-07 becomes 1e-7; the size check keeps one
    // digit.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return text.left(e) + QLatin1Char('e') + sign + digits;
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

QString optText(const std::optional<bool>& value)
{
    return value ? boolText(*value) : QStringLiteral("null");
}

QString valueText(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string: return qs(value.get<std::string>());
    case Json::value_t::number_integer: return QString::number(value.get<qint64>());
    // Read as unsigned, since values above the qint64 maximum would turn negative.
    case Json::value_t::number_unsigned: return QString::number(value.get<quint64>());
    case Json::value_t::number_float: return realText(value.get<double>());
    case Json::value_t::boolean: return boolText(value.get<bool>());
    case Json::value_t::object: {
        QStringList parts;
        for (auto it = value.begin(); it != value.end(); ++it)
            parts << qs(it.key()) + QStringLiteral(": ") + valueText(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Json::value_t::array: return listText(value, [](const Json& item) { return valueText(item); });
    default: return QStringLiteral("null");
    }
}

TextForm& TextForm::add(QAnyStringView field, const QString& value)
{
    // Fields keep the order of the calls, and a repeated name is listed again.
    _fields << field.toString() + QStringLiteral(": ") + value;
    return *this;
}

QString TextForm::text() const
{
    return _name + _open + _fields.join(_separator) + _close;
}

}  // namespace client
