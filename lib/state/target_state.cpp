/*
 * Finds a held target by id and turns plain targets into shared objects.
 */
#include "state/target_state.h"

namespace client {

std::optional<SameObject<Target>> TargetState::find(const QString& targetId) const
{
    for (const auto& target : targets) {
        if (target->targetId == targetId)
            return target;
    }
    return std::nullopt;
}

// Makes new objects on each call, so wrapping the same non-empty list twice gives states that
// compare unequal.
QList<SameObject<Target>> TargetState::wrap(const QList<Target>& targets)
{
    QList<SameObject<Target>> out;
    out.reserve(targets.size());
    for (const Target& target : targets)
        out.append(SameObject<Target>(target));
    return out;
}

}  // namespace client
