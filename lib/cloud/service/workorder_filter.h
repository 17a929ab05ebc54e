#pragma once

// The search of the work-order list and the filter it becomes.

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace cloud {

struct WorkorderSearch {
    std::optional<QString> searchText;  // matched in the title, description and id, as given
    std::optional<QString> status;      // used when `statuses` names none
    std::optional<QStringList> statuses;
    std::optional<QString> workorderType;
};

// The and of: the or of contains() on "title", "description" and "id" for a search
// text that is not blank; the or of eq("status") for each status of the list that is
// not blank, else eq("status") for a single status that is not blank; eq on
// "workorderType" for a type that is not blank. An or or and of one condition is
// that condition; none when there is no condition.
[[nodiscard]] std::optional<client::Json> workorderFilter(const WorkorderSearch& search);

}  // namespace cloud
