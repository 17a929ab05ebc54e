/*
 * Works out what the path, point and linked-target boxes offer, as plain lists without touching
 * any widget. The instrument's options take precedence, and the known targets fill in where these
 * are absent or do not list the path. Nothing is kept between calls, so callers ask again whenever
 * an input changes.
 */
#include "ui/target_manager/target_editor_choices.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"

#include <algorithm>
#include <set>

namespace client {
namespace {

// The result points into options and is valid only as long as that object is left unchanged.
const AvailableCruisePath* optionPath(const std::optional<AvailableCruisePathData>& options, qint64 id)
{
    if (!options)
        return nullptr;
    for (const auto& path : options->paths) {
        if (path.id == id)
            return &path;
    }
    return nullptr;
}

QString number(qint64 value)
{
    return QString::number(value);
}

}  // namespace

CruiseChoices cruiseChoices(const std::optional<AvailableCruisePathData>& options,
                            const QList<SameObject<Target>>& targets, std::optional<qint64> selectedPath)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    // The sets drop duplicates and sort, so the last element is the highest id: targets on paths
    // 3, 1, 3 give 1 and 3, and the next path is 4.
    std::set<qint64> pathIds;
    std::set<qint64> fallbackIds;
    qint64 nextPath = 1;
    if (options) {
        for (const auto& path : options->paths) {
            pathIds.insert(path.id);
            if (path.fallbackFor)
                fallbackIds.insert(path.id);
        }
        nextPath = options->nextPathId;
    } else {
        for (const auto& target : targets) {
            if (target->cruisingPath)
                pathIds.insert(*target->cruisingPath);
        }
        if (!pathIds.empty())
            nextPath = *pathIds.rbegin() + 1;
    }

    CruiseChoices choices;
    for (qint64 id : pathIds) {
        const QString text = fallbackIds.count(id) ? t.pathFallbackEntry(number(id)) : t.pathEntry(number(id));
        choices.paths.append({text, id});
    }
    // The entry for a new path carries its future id like any other, so a selection needs no
    // special case.
    choices.paths.append({t.pathCreateEntry(number(nextPath)), nextPath});

    if (!selectedPath)
        return choices;
    std::set<qint64> pointIds;
    std::optional<qint64> nextPoint;
    if (const AvailableCruisePath* path = optionPath(options, *selectedPath)) {
        for (const auto& point : path->points)
            pointIds.insert(point.id);
        // A fallback path takes no new points.
        if (!path->fallbackFor)
            nextPoint = path->nextPointId;
        debugLog(QStringLiteral("nextPointId : ") + (nextPoint ? number(*nextPoint) : QStringLiteral("null")));
    } else {
        // Also reached for a new path that the options do not list yet. Without any points
        // numbering starts at 0; points 0, 1 and 4 give 5.
        for (const auto& target : targets) {
            if (target->cruisingPath == selectedPath && target->cruisingPoint)
                pointIds.insert(*target->cruisingPoint);
        }
        nextPoint = pointIds.empty() ? 0 : *pointIds.rbegin() + 1;
    }
    for (qint64 id : pointIds)
        choices.points.append({t.pointEntry(number(id)), id});
    if (nextPoint)
        choices.points.append({t.pointCreateEntry(number(*nextPoint)), *nextPoint});
    return choices;
}

QList<LinkEntry> linkedTargetChoices(const QList<SameObject<Target>>& targets, const QString& currentId,
                                     const std::optional<QString>& selectedLinkId)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    QList<const Target*> candidates;
    for (const auto& target : targets) {
        // Leaves out the target itself, targets without a full path and point, and those that
        // already link elsewhere.
        if (target->targetId != currentId && target->cruisingPath && target->cruisingPoint && !target->linkId)
            candidates.append(&target.get());
    }
    // Ids compare as text, so "P10" comes before "P2".
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Target* a, const Target* b) { return a->targetId < b->targetId; });

    QList<LinkEntry> entries{{t.none(), std::nullopt}};
    bool selectedShown = !selectedLinkId;
    for (const Target* target : candidates) {
        entries.append({t.linkedTargetEntry(target->targetId, number(*target->cruisingPath), number(*target->cruisingPoint)),
                        target->targetId});
        selectedShown = selectedShown || target->targetId == *selectedLinkId;
    }
    // A selected link that is no longer a candidate is still listed, under its bare id, so the box
    // can show it.
    if (!selectedShown)
        entries.append({*selectedLinkId, selectedLinkId});
    return entries;
}

}  // namespace client
