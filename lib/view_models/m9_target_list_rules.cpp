/*
 * Works out the choices and texts of the M9 target tab from the lists passed in, keeping no state
 * between calls. The choice functions gather ids in a set to merge duplicates and sort them at the
 * end.
 */
#include "view_models/m9_target_list_rules.h"

#include "base/l10n/gen/app_l10n.h"

#include <QSet>

#include <algorithm>

namespace client::m9 {
namespace {

// A QSet has no dependable order, so without the sort the choices could change places between
// calls.
QList<qint64> ascending(const QSet<qint64>& ids)
{
    QList<qint64> out(ids.begin(), ids.end());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

QList<qint64> cruisePathChoices(const QList<SameObject<Target>>& targets)
{
    QSet<qint64> paths;
    for (const auto& t : targets) {
        if (t->cruisingPath)
            paths.insert(*t->cruisingPath);
    }
    return ascending(paths);
}

QList<qint64> cruisePointChoices(const QList<SameObject<Target>>& targets, std::optional<qint64> path)
{
    QSet<qint64> points;
    // This return is needed: two unset optionals compare equal, so the loop would otherwise
    // collect the points of targets that have no path.
    if (!path)
        return {};
    for (const auto& t : targets) {
        if (t->cruisingPath != path)
            continue;
        if (t->cruisingPoint)
            points.insert(*t->cruisingPoint);
        if (t->transitionRelation) {
            for (qint64 id : *t->transitionRelation)
                points.insert(id);
        }
    }
    return ascending(points);
}

// The first match wins, and the search goes on past a path with the right id that lacks the point.
std::optional<CruisePoint> cruisePointOf(const QList<CruisePath>& paths, std::optional<qint64> path,
                                         std::optional<qint64> point)
{
    if (!path || !point)
        return std::nullopt;
    for (const CruisePath& p : paths) {
        if (p.id != *path)
            continue;
        for (const CruisePoint& q : p.cruisePoints) {
            if (q.id == *point)
                return q;
        }
    }
    return std::nullopt;
}

QString nextTargetId(const QList<SameObject<Target>>& targets)
{
    QSet<QString> taken;
    for (const auto& t : targets)
        taken.insert(t->targetId);
    // Gaps are not filled: with T_01, T_02 and T_04 the count proposes T_04, which is taken, so
    // the result is T_05.
    qint64 n = targets.size() + 1;
    const auto idOf = [](qint64 number) { return QStringLiteral("T_%1").arg(number, 2, 10, QLatin1Char('0')); };
    while (taken.contains(idOf(n)))
        ++n;
    return idOf(n);
}

QStringList cruiseLine(const Target& target)
{
    if (!target.cruisingPath)
        return {};
    const l10n::AppL10n& t = l10n::AppL10n::of();
    QStringList line{t.m7mPath(QString::number(*target.cruisingPath))};
    const auto& relation = target.transitionRelation;
    // Transition points take precedence over the target's own point. Of a relation 3, 5, 7 the
    // first two are shown; an empty one falls through to the point.
    if (relation && relation->size() >= 2)
        line << t.m7mTransferPoint(QString::number((*relation)[0]), QString::number((*relation)[1]));
    else if (relation && relation->size() == 1)
        line << t.m9tTransferPointOne(QString::number(relation->front()));
    else if (target.cruisingPoint)
        line << t.m7mPoint(QString::number(*target.cruisingPoint));
    return line;
}

}  // namespace client::m9
