/*
 * Reads loosely typed JSON values without failing on a wrong type. Numbers and texts go through
 * the shared error-model readers, so a change in those reaches the models built on this namespace.
 * member and memberOr find the value, and the other readers convert it, with parseIsoDateTime
 * taking over where a time comes as text.
 */
#include "cloud/model/ziv_values.h"

#include "cloud/error/thingsboard_error.h"

#include <QRegularExpression>

namespace cloud::ziv {

using client::Json;

std::optional<qint64> intValue(const Json& value) { return errorIntValue(value); }

std::optional<QString> stringValue(const Json& value) { return errorStringValue(value); }

QString textValue(const Json& value) { return stringValue(value).value_or(QString()); }

std::optional<bool> boolValue(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0.0;
    const QString text = textValue(value).toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

qint64 timeValue(const Json& value)
{
    // The integer reading goes first, so the text "20240115" counts as milliseconds here, not as a
    // date.
    if (const auto number = intValue(value))
        return *number;
    if (const auto time = parseIsoDateTime(textValue(value)))
        return time->toMSecsSinceEpoch();
    return 0;
}

Json objectValue(const Json& value) { return value.is_object() ? value : Json::object(); }

// Returns a reference into `object`, or to a static null, so `object` must outlive the result; a
// temporary must not be passed if the result is kept.
const Json& member(const Json& object, std::string_view key)
{
    static const Json kNull;
    if (!object.is_object())
        return kNull;
    const auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

const Json& memberOr(const Json& object, std::string_view key, std::string_view fallbackKey)
{
    const Json& first = member(object, key);
    return first.is_null() ? member(object, fallbackKey) : first;
}

std::optional<QDateTime> parseIsoDateTime(const QString& text)
{
    // The year takes up to six digits but gives some back until month and day fit: "20240305"
    // splits into 2024, 03, 05. A zone is accepted only after a time.
    static const QRegularExpression kIso(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                       R"((?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"( ?([Zz]|[+-]\d\d(?::?\d\d)?)?)?$)"));
    const auto m = kIso.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // A group that did not take part is empty and converts to 0, so a date alone means midnight.
    const auto number = [&m](int group) { return m.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QString fraction = m.captured(7);
    // Padding on the right keeps the scale: ".5" becomes "500", 500 ms, and ".1234" is cut to 123
    // ms.
    const int ms = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(number(4), number(5), number(6), ms);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    if (zone.isEmpty()) {
        const QDateTime local(date, time, Qt::LocalTime);
        return local.isValid() ? std::optional<QDateTime>(local) : std::nullopt;
    }
    int offsetS = 0;
    if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) != 0) {
        const QString digits = zone.mid(1).remove(QLatin1Char(':'));
        // "+05:30" becomes "0530", (5 * 60 + 30) * 60 = 19800 s; "+05" has no minute digits, which
        // count as 0.
        offsetS = (digits.left(2).toInt() * 60 + digits.mid(2).toInt()) * 60;
        if (zone.startsWith(QLatin1Char('-')))
            offsetS = -offsetS;
    }
    // The result keeps the offset from the text and is not converted to local time.
    const QDateTime zoned(date, time, Qt::OffsetFromUTC, offsetS);
    return zoned.isValid() ? std::optional<QDateTime>(zoned) : std::nullopt;
}

}  // namespace cloud::ziv
