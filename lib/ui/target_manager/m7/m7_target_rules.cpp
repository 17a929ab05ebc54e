#include "ui/target_manager/m7/m7_target_rules.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"

#include <algorithm>

namespace client::m7 {

bool onCruiseChoice(const Target& target, std::optional<qint64> path, std::optional<qint64> point)
{
    if (!path)
        return true;
    if (target.cruisingPath != path)
        return false;
    if (!point || target.cruisingPoint == point)
        return true;
    if (!target.transitionRelation)
        return false;
    const auto& relation = *target.transitionRelation;
    return std::find(relation.begin(), relation.end(), *point) != relation.end();
}

bool isTransferAt(const Target& target, std::optional<qint64> point)
{
    return point && target.cruisingPoint != point;
}

QList<SameObject<Target>> listedTargets(const QList<SameObject<Target>>& targets, qint64 cameraId,
                                        const QString& search, std::optional<qint64> path,
                                        std::optional<qint64> point)
{
    QList<SameObject<Target>> out;
    for (const auto& t : targets) {
        if (t->cameraId != cameraId)
            continue;
        if (!search.isEmpty() && !t->targetModel.contains(search, Qt::CaseSensitive)
            && !t->targetId.contains(search, Qt::CaseSensitive))
            continue;
        if (!onCruiseChoice(*t, path, point))
            continue;
        out.append(t);
    }
    // QString's operator< compares UTF-16 code units, as the order asks.
    std::stable_sort(out.begin(), out.end(),
                     [](const SameObject<Target>& a, const SameObject<Target>& b) { return a->targetId < b->targetId; });
    return out;
}

SecondAction secondActionFor(WyDeviceStatus status, bool calibrationMode)
{
    if (status == WyDeviceStatus::measuring)
        return SecondAction::stopMeasuring;
    if (status == WyDeviceStatus::testing)
        return SecondAction::stopTesting;
    return calibrationMode ? SecondAction::calibrationTest : SecondAction::batchTest;
}

int shownTab(int storedIndex, bool advanced)
{
    return advanced ? storedIndex : std::min(storedIndex, kTargetsTab);
}

QString lastInitializationText(qint64 nowMs, qint64 initTs)
{
    const auto& t = l10n::AppL10n::of();
    const qint64 d = nowMs - initTs;
    constexpr qint64 kMinute = 60'000;
    constexpr qint64 kHour = 3'600'000;
    constexpr qint64 kDay = 86'400'000;
    constexpr qint64 kMonth = 2'592'000'000;
    // Floating-point quotients cut toward zero.
    auto quotient = [d](qint64 unit) { return static_cast<int>(static_cast<double>(d) / static_cast<double>(unit)); };
    if (d < -kMinute) {
        debugLog(QStringLiteral("now: %1 , initTs: %2").arg(nowMs).arg(initTs));
        return t.m7mSystemTimeError();
    }
    if (d < kHour)
        return t.m7mLastInitMinutes(std::max(quotient(kMinute), 0) + 1);
    if (d < kDay)
        return t.m7mLastInitHours(quotient(kHour) + 1);
    if (d >= kMonth)
        return t.m7mLastInitMonths(quotient(kMonth) + 1);
    return t.m7mLastInitDays(quotient(kDay) + 1);
}

}  // namespace client::m7
