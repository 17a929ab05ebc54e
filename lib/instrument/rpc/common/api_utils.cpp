/*
 * Turns values into the forms the callers need: JSON held in a text into JSON, numbers into short
 * text, and a clock reading plus a random part into an id. The functions do not depend on each
 * other, and the id generator is the only state kept between calls.
 */
#include "instrument/rpc/common/api_utils.h"

#include <QRandomGenerator>

namespace client {

Json safeParse(const Json& value)
{
    if (!value.is_string())
        return value;
    const QString trimmed = qs(value.get<std::string>()).trimmed();
    if (!trimmed.startsWith(QLatin1Char('{')) && !trimmed.startsWith(QLatin1Char('[')))
        return value;
    if (auto parsed = json::tryParse(trimmed.toUtf8()))
        return *parsed;
    return value;
}

QString numToStringWithoutTrailingZeros(double number, std::optional<int> fractionDigits)
{
    QString text = fractionDigits ? QString::number(number, 'f', *fractionDigits) : realText(number);
    if (!text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e')))
        return text;
    // Reached only when the text has a point, so the zeros of "100" stay. "3.00" loses both zeros
    // here and its point below.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString numToStringWithoutTrailingZeros(qint64 number)
{
    return QString::number(number);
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
    // 1679616 is 36 to the power 4, so the largest draw is "zzzz". Padding keeps a small one at
    // four characters: 35 gives "000z".
    const QString random = QString::number(shortIdRandom.bounded(1679616), 36).rightJustified(4, QLatin1Char('0'));
    return prefix + QLatin1Char('-') + time + random;
}

}  // namespace client
