#pragma once

// How the cruise path sheet arranges the instrument's paths: siblings by order then
// id, each primary path's fallbacks inside its card, fallbacks whose primary is gone
// after all primaries; and the renumbering that a swap of two siblings sends.

#include "instrument/rpc/m7/cruise_path.h"

#include <QList>

#include <optional>

namespace client {

// By order ascending, ties by id ascending; stable otherwise.
[[nodiscard]] QList<CruisePath> sortedCruisePaths(QList<CruisePath> paths);
// By id ascending, as the M9 sheet shows them; stable.
[[nodiscard]] QList<CruisePath> cruisePathsById(QList<CruisePath> paths);

struct CruisePathGroup {
    CruisePath path;
    QList<CruisePath> fallbackPaths;  // sorted; empty for an orphan
    bool primary = false;

    bool operator==(const CruisePathGroup&) const = default;
};

// One group per primary path in the order given, then one per orphan fallback.
[[nodiscard]] QList<CruisePathGroup> groupCruisePaths(const QList<CruisePath>& paths);

[[nodiscard]] QList<CruisePoint> sortedCruisePoints(QList<CruisePoint> points);
// The distinct point ids, ascending.
[[nodiscard]] QList<int> cruisePointIds(const CruisePath& path);

// The one point that may be removed: the highest id of a primary path, never 0.
[[nodiscard]] std::optional<int> deletableCruisePointId(const CruisePath& path, bool primary);

// The siblings of a swap: the fallbacks of `primaryPathId`, or without it the
// primary paths; sorted.
[[nodiscard]] QList<CruisePath> cruisePathSiblings(const QList<CruisePath>& paths, std::optional<int> primaryPathId);

// The whole sibling group after swapping `a` and `b`, renumbered 1…k in its new
// order. None when either is not a sibling or both are the same.
[[nodiscard]] std::optional<QList<CruisePath>> swappedCruisePathOrder(const QList<CruisePath>& paths, int a, int b,
                                                                     std::optional<int> primaryPathId);

// `paths` with every member of `group` replaced by id, sorted again.
[[nodiscard]] QList<CruisePath> withCruisePathsReplaced(QList<CruisePath> paths, const QList<CruisePath>& group);

}  // namespace client
