/*
 * Turns JSON values and numbers into text, reads whole numbers, makes short ids, and compares and
 * hashes JSON trees. valueText and numToStringWithoutTrailingZeros share shortestReal, the second
 * cutting the closing zeros from its result. jsonDeepEqual and jsonDeepHash have to change
 * together, since values that the first calls equal must get the same hash from the second. The id
 * generator is the one piece of state kept between calls.
 */
#include "client/api/common/api_utils.h"

#include <QHash>
#include <QRandomGenerator>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

namespace client {
namespace {

QString shortestReal(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Either form fits in 64 characters: the plain one has at most 21 digits before the point, the
    // other at most 17 significant digits.
    char buffer[64];
    const double magnitude = std::fabs(d);
    // Zero is tested apart because it lies below 1e-6 and would otherwise be written with an
    // exponent.
    const bool plain = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d,
                                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (plain) {
        // to_chars writes 200.0 as "200"; the added ".0" keeps a real distinct from a whole
        // number.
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
    // to_chars gives the exponent at least two digits, so "1e-07" is cut to "1e-7" here. The size
    // test leaves one digit standing.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return text.left(e) + QLatin1Char('e') + sign + digits;
}

std::size_t combine(std::size_t seed, std::size_t value)
{
    // The result depends on the order of the two arguments. That suits lists, where order counts,
    // while object members need the sum in jsonDeepHash.
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

Json safeParse(const Json& value)
{
    if (!value.is_string())
        return value;
    const QString trimmed = qs(value.get<std::string>()).trimmed();
    // Only objects and lists are decoded. A text such as "12" or "true" stays a text and does not
    // change its type.
    if (!trimmed.startsWith(QLatin1Char('{')) && !trimmed.startsWith(QLatin1Char('[')))
        return value;
    if (auto parsed = json::tryParse(trimmed.toUtf8()))
        return *parsed;
    return value;
}

QString valueText(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string: return qs(value.get<std::string>());
    case Json::value_t::number_integer: return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned: return QString::number(value.get<quint64>());
    case Json::value_t::number_float: return shortestReal(value.get<double>());
    case Json::value_t::boolean: return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::object: {
        QStringList parts;
        for (auto it = value.begin(); it != value.end(); ++it)
            parts << qs(it.key()) + QStringLiteral(": ") + valueText(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Json::value_t::array: {
        QStringList parts;
        for (const auto& item : value)
            parts << valueText(item);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    default: return QStringLiteral("null");
    }
}

QString numToStringWithoutTrailingZeros(double number, std::optional<int> fractionDigits)
{
    QString text = fractionDigits ? QString::number(number, 'f', *fractionDigits) : shortestReal(number);
    // Without a point the zeros belong to the number: "100" would shrink to "1". With an exponent
    // they belong to the power: "1.5e+30" would become "1.5e+3".
    if (!text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    // "3.000" has become "3." by now, so the bare point goes too.
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString numToStringWithoutTrailingZeros(qint64 number)
{
    return QString::number(number);
}

qint64 readWhole(const Json& object, std::string_view key)
{
    (void)json::read<Json>(object, key);  // missing or null fail with the uniform texts
    // The dereference relies on the check above, without which a missing key could leave the
    // optional empty.
    return *json::readTruncatedOpt(object, key);
}

int readWholeInt(const Json& object, std::string_view key)
{
    const qint64 value = readWhole(object, key);
    // The range is tested in 64 bits before the cast, so 2147483648 throws and does not turn into
    // a negative number.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw JsonError("key \"" + std::string(key) + "\": integer out of range, got " + std::to_string(value));
    return static_cast<int>(value);
}

QString textForm(const char* type, const QStringList& fields)
{
    return QString::fromLatin1(type) + QLatin1Char('(') + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString generateShortId(ShortIdType type, const Clock& clock)
{
    // One ordinary generator for the run: these ids only need to differ, not be secret.
    static QRandomGenerator shortIdRandom(QRandomGenerator::system()->generate());
    QString prefix;
    switch (type) {
    case ShortIdType::project: prefix = QStringLiteral("mp"); break;
    case ShortIdType::point: prefix = QStringLiteral("pt"); break;
    case ShortIdType::id: prefix = QStringLiteral("id"); break;
    }
    const QString time = QString::number(clock.nowMs(), 36);
    // 1679616 is 36 to the fourth power, so the draw runs from "0" to "zzzz". Padding keeps the
    // tail at four characters: 35 gives "z" and then "000z".
    const QString random = QString::number(shortIdRandom.bounded(1679616), 36).rightJustified(4, QLatin1Char('0'));
    return prefix + QLatin1Char('-') + time + random;
}

bool jsonDeepEqual(const Json& a, const Json& b)
{
    if (a.is_object() && b.is_object()) {
        // With equal sizes and every key of a found in b, b has no room for an extra key, so one
        // pass is enough.
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !jsonDeepEqual(it.value(), *other))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!jsonDeepEqual(a[i], b[i]))
                return false;
        }
        return true;
    }
    // A signed 5 equals an unsigned 5, but 5 and 5.0 differ because only one of them is a real.
    if (a.is_number() && b.is_number())
        return a.get<double>() == b.get<double>() && a.is_number_float() == b.is_number_float();
    return a == b;
}

std::size_t jsonDeepHash(const Json& value, std::size_t seed)
{
    // Signed and unsigned whole numbers are one kind here, as they are for equality.
    const auto kind = value.is_number() ? (value.is_number_float() ? 1u : 2u) : 10u + static_cast<unsigned>(value.type());
    std::size_t h = combine(seed, kind);
    if (value.is_object()) {
        // Order-free: a sum of the members' hashes.
        std::size_t sum = 0;
        for (auto it = value.begin(); it != value.end(); ++it)
            sum += combine(std::hash<std::string>{}(it.key()), jsonDeepHash(it.value()));
        return combine(h, sum);
    }
    if (value.is_array()) {
        for (const auto& item : value)
            h = combine(h, jsonDeepHash(item));
        return h;
    }
    // Hashed as a double because equality compares doubles: a signed 5 and an unsigned 5 must land
    // on the same hash.
    if (value.is_number())
        return combine(h, std::hash<double>{}(value.get<double>()));
    return combine(h, std::hash<std::string>{}(value.dump()));
}

}  // namespace client
