#pragma once

// The rules the M7 manager and its batch dialog decide by, apart from any widget:
// which targets a cruise choice lists and the list's order (the tab shown is the
// shared ptz::shownTab, the operate bar's second button secondActionFor).

#include "model/target.h"
#include "state/same_object.h"

#include <QList>
#include <QString>

#include <optional>

namespace client::m7 {

// Whether the target lies on the chosen path and, when one is chosen, the point (its
// own point or one of its transition points). No path chosen: every target.
[[nodiscard]] bool onCruiseChoice(const Target& target, std::optional<qint64> path, std::optional<qint64> point);
// Listed only through a transition point: it is tested with its transfer region.
[[nodiscard]] bool isTransferAt(const Target& target, std::optional<qint64> point);

// The Targets tab's cards: the camera's targets matching the search text (model or
// id, case-sensitive) and the cruise choice, by id in code-unit order.
[[nodiscard]] QList<SameObject<Target>> listedTargets(const QList<SameObject<Target>>& targets, qint64 cameraId,
                                                      const QString& search, std::optional<qint64> path,
                                                      std::optional<qint64> point);

}  // namespace client::m7
