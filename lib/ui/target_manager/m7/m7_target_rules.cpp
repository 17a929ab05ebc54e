#include "ui/target_manager/m7/m7_target_rules.h"

#include "view_models/target_list_view_model_rows.h"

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
    for (const auto& t : visibleTargets(targets, cameraId, search))
        if (onCruiseChoice(*t, path, point))
            out.append(t);
    return out;
}

}  // namespace client::m7
