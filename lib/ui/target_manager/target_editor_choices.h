#pragma once

// The entries of the target editor's cruise drop-downs, worked out again at every
// redraw: from the instrument's cruise-path options once they are there, from the
// targets already known until then (or when the options failed). Local numbering
// starts at path 1 and point 0.

#include "instrument/rpc/m7/available_cruise_path.h"
#include "model/target.h"
#include "state/same_object.h"

#include <QList>
#include <QString>

#include <optional>

namespace client {

template <typename Value>
struct ChoiceEntry {
    QString text;
    Value value;

    bool operator==(const ChoiceEntry&) const = default;
};

using CruiseEntry = ChoiceEntry<qint64>;
using LinkEntry = ChoiceEntry<std::optional<QString>>;  // none: no link

struct CruiseChoices {
    QList<CruiseEntry> paths;   // the known paths, then the create entry
    QList<CruiseEntry> points;  // empty while no path is selected
};

// With the options, a selected path that they hold logs "nextPointId : " and its
// next point id ("null" on a fallback path, which offers no create entry).
[[nodiscard]] CruiseChoices cruiseChoices(const std::optional<AvailableCruisePathData>& options,
                                          const QList<SameObject<Target>>& targets,
                                          std::optional<qint64> selectedPath);

// "None" first, then every target but `currentId` that sits on a path and point and
// has no link of its own, by id; a selected id none of them carries comes last, by
// itself.
[[nodiscard]] QList<LinkEntry> linkedTargetChoices(const QList<SameObject<Target>>& targets, const QString& currentId,
                                                   const std::optional<QString>& selectedLinkId);

}  // namespace client
