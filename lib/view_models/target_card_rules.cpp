/*
 * Builds the text lines of a target card and decides when an error is shown as a toast. The two
 * text functions keep nothing between calls; only ErrorToastMemory has state, the last error text
 * it was given.
 */
#include "view_models/target_card_rules.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"

#include <algorithm>

namespace client {
namespace {

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

}  // namespace

QStringList targetTagLine(const Target& target)
{
    const auto& t = l10n::AppL10n::of();
    QStringList tags;
    if (!target.targetModel.isEmpty())
        tags << t.targetCardModel(target.targetModel);
    // Tests for presence, not for zero: a distance of 0 is shown as 0.00.
    tags << (target.actualMeasureDistance ? t.targetCardDistance(twoDecimals(*target.actualMeasureDistance))
                                          : t.targetCardNoDistance());
    if (target.heightDiff)
        tags << t.targetCardAltitudeDifference(twoDecimals(*target.heightDiff));
    return tags;
}

QString lastInitializationText(qint64 nowMs, qint64 initTs)
{
    const auto& t = l10n::AppL10n::of();
    const qint64 d = nowMs - initTs;
    constexpr qint64 kMinute = 60'000;
    constexpr qint64 kHour = 3'600'000;
    constexpr qint64 kDay = 86'400'000;
    // Thirty days.
    constexpr qint64 kMonth = 2'592'000'000;
    // Integer division cuts toward zero, as the buckets count.
    if (d < -kMinute) {
        debugLog(QStringLiteral("now: %1 , initTs: %2").arg(nowMs).arg(initTs));
        return t.targetCardSystemTimeError();
    }
    // Counts the minute already begun: 59,999 ms gives 1 and 3,599,999 ms gives 60. The max
    // matters at exactly -60,000 ms, where the division yields -1 and the text would otherwise say
    // 0.
    if (d < kHour)
        return t.targetCardLastInitMinutes(static_cast<int>(std::max<qint64>(d / kMinute, 0)) + 1);
    if (d < kDay)
        return t.targetCardLastInitHours(static_cast<int>(d / kHour) + 1);
    if (d < kMonth)
        return t.targetCardLastInitDays(static_cast<int>(d / kDay) + 1);
    return t.targetCardLastInitMonths(static_cast<int>(d / kMonth) + 1);
}

std::optional<QString> ErrorToastMemory::take(const std::optional<QString>& errorMessage, bool screenShown)
{
    // Leaves _last alone, so A, none, A shows A once, while A, B, A shows three toasts on a
    // visible screen.
    if (!errorMessage)
        return std::nullopt;
    const bool fresh = *errorMessage != _last;
    _last = *errorMessage;
    if (fresh && screenShown)
        return _last;
    return std::nullopt;
}

}  // namespace client
