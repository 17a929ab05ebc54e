/*
 * Sorts, groups and renumbers cruise paths as plain values, without touching widgets or the
 * instrument. A path without fallbackFor counts as primary, and the grouping and the sibling
 * search both rest on that test. For a move, swappedCruisePathOrder gives the renumbered siblings,
 * and withCruisePathsReplaced can merge such a group back into the full list.
 */
#include "ui/target_manager/cruise_path/cruise_path_groups.h"

#include <algorithm>

namespace client {
namespace {

// Order 2 id 5, order 1 id 9 and order 1 id 3 sort to ids 3, 9, 5.
bool before(const CruisePath& a, const CruisePath& b)
{
    return a.order != b.order ? a.order < b.order : a.id < b.id;
}

bool isPrimary(const CruisePath& path)
{
    return !path.fallbackFor.has_value();
}

}  // namespace

QList<CruisePath> sortedCruisePaths(QList<CruisePath> paths)
{
    std::stable_sort(paths.begin(), paths.end(), before);
    return paths;
}

QList<CruisePath> cruisePathsById(QList<CruisePath> paths)
{
    std::stable_sort(paths.begin(), paths.end(), [](const CruisePath& a, const CruisePath& b) { return a.id < b.id; });
    return paths;
}

// Primaries are collected first, so a fallback listed before its primary still finds it. Orphans
// stay in their own list until the end, so the search sees only primaries: a fallback that refers
// to another fallback becomes an orphan too. If two primaries share an id, the first takes the
// fallbacks.
QList<CruisePathGroup> groupCruisePaths(const QList<CruisePath>& paths)
{
    QList<CruisePathGroup> groups;
    QList<CruisePathGroup> orphans;
    for (const auto& path : paths) {
        if (isPrimary(path))
            groups.append(CruisePathGroup{path, {}, true});
    }
    for (const auto& path : paths) {
        if (isPrimary(path))
            continue;
        auto owner = std::find_if(groups.begin(), groups.end(),
                                  [&](const CruisePathGroup& g) { return g.path.id == path.fallbackFor->pathId; });
        if (owner != groups.end())
            owner->fallbackPaths.append(path);
        else
            orphans.append(CruisePathGroup{path, {}, false});
    }
    for (auto& group : groups)
        group.fallbackPaths = sortedCruisePaths(group.fallbackPaths);
    groups.append(orphans);
    return groups;
}

QList<CruisePoint> sortedCruisePoints(QList<CruisePoint> points)
{
    std::stable_sort(points.begin(), points.end(), [](const CruisePoint& a, const CruisePoint& b) { return a.id < b.id; });
    return points;
}

QList<int> cruisePointIds(const CruisePath& path)
{
    QList<int> ids;
    for (const auto& point : path.cruisePoints)
        ids.append(point.id);
    std::sort(ids.begin(), ids.end());
    // unique drops only neighbouring repeats, so the sort has to come first: 2, 0, 2 becomes 0, 2.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::optional<int> deletableCruisePointId(const CruisePath& path, bool primary)
{
    const QList<int> ids = cruisePointIds(path);
    // The empty check must precede last(), which needs an element.
    if (!primary || ids.isEmpty() || ids.last() == 0)
        return std::nullopt;
    return ids.last();
}

QList<CruisePath> cruisePathSiblings(const QList<CruisePath>& paths, std::optional<int> primaryPathId)
{
    QList<CruisePath> group;
    for (const auto& path : paths) {
        const bool member = primaryPathId ? path.fallbackFor && path.fallbackFor->pathId == *primaryPathId
                                          : isPrimary(path);
        if (member)
            group.append(path);
    }
    return sortedCruisePaths(group);
}

std::optional<QList<CruisePath>> swappedCruisePathOrder(const QList<CruisePath>& paths, int a, int b,
                                                       std::optional<int> primaryPathId)
{
    QList<CruisePath> group = cruisePathSiblings(paths, primaryPathId);
    auto position = [&](int id) {
        for (qsizetype i = 0; i < group.size(); ++i) {
            if (group[i].id == id)
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype i = position(a);
    const qsizetype j = position(b);
    if (i < 0 || j < 0 || i == j)
        return std::nullopt;
    group.swapItemsAt(i, j);
    // Numbering the whole group makes the swap hold even when siblings share an order value, where
    // exchanging the two values would change nothing. Swapping 4 and 9 in 4, 7, 9 gives 9, 7, 4
    // with orders 1, 2, 3.
    for (qsizetype k = 0; k < group.size(); ++k)
        group[k].order = static_cast<int>(k + 1);
    return group;
}

// A match replaces the whole path, not just its order. Paths without a match stay as they are, and
// group members whose id is not in paths are not added.
QList<CruisePath> withCruisePathsReplaced(QList<CruisePath> paths, const QList<CruisePath>& group)
{
    for (auto& path : paths) {
        for (const auto& changed : group) {
            if (changed.id == path.id) {
                path = changed;
                break;
            }
        }
    }
    return sortedCruisePaths(std::move(paths));
}

}  // namespace client
