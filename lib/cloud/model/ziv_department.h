#pragma once

// One department of the platform's organisation, and the tree list the department
// pickers show.

#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace cloud {

struct ZivDepartment {
    QString id;                       // empty when missing
    QString name;                     // empty when missing
    std::optional<QString> parentId;  // none when missing or blank
    int level = 0;                    // depth in the tree list; 0 as read

    // Two blanks per level, then the name.
    [[nodiscard]] QString pickerText() const;

    // A department record: the name from "deptName", or "name" when that is absent or null.
    [[nodiscard]] static ZivDepartment fromJson(const client::Json& map);
    // An entity's "ownerOrg": the name from "name", or "deptName" when that is absent or null.
    [[nodiscard]] static ZivDepartment fromOwnerOrg(const client::Json& map);
};

// Depth first from the roots, each group of siblings sorted by name (code units),
// every department directly after its parent with its level set. A department whose
// parent is missing, blank or unknown is a root; departments that no root reaches
// (cycles) are left out, and each id's children are listed once, under the first
// department holding that id, so repeated ids cannot multiply the list.
[[nodiscard]] QList<ZivDepartment> buildDepartmentTreeList(const QList<ZivDepartment>& departments);

}  // namespace cloud
