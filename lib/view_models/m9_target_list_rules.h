#pragma once

// What the M9 Targets tab decides apart from any widget: the choices of its cruise
// card, the point its "Move" goes to, the id "Add" proposes and a card's cruise line.
// (Which targets are listed is m7::listedTargets, shared with the M7 tab.)

#include "instrument/rpc/m7/cruise_path.h"
#include "model/target.h"
#include "state/same_object.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace client::m9 {

// The distinct cruise paths of all the targets, every camera's, ascending.
[[nodiscard]] QList<qint64> cruisePathChoices(const QList<SameObject<Target>>& targets);
// The distinct points of the targets on `path` (their own and their transition
// points), ascending; none without a path.
[[nodiscard]] QList<qint64> cruisePointChoices(const QList<SameObject<Target>>& targets, std::optional<qint64> path);

// The point "Move" turns the head to: `point` of `path` as the instrument holds it;
// none when either is not chosen or the instrument has no such point.
[[nodiscard]] std::optional<CruisePoint> cruisePointOf(const QList<CruisePath>& paths, std::optional<qint64> path,
                                                       std::optional<qint64> point);

// "T_" and the count of targets plus one, at least two digits, counted on past the
// ids already taken.
[[nodiscard]] QString nextTargetId(const QList<SameObject<Target>>& targets);

// A card's cruise line: "Path: p", then "Transfer point: a->b" (or ": a" with one
// id) when the target has transition points, else "Point: q" when it has a point.
// Empty without a path.
[[nodiscard]] QStringList cruiseLine(const Target& target);

}  // namespace client::m9
