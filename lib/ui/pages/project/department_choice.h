#pragma once

// The department a platform administrator gives a project or a device on the screens
// that edit one: the list read when the screen opens, the owner it had then, and the
// choice made since. Only a changed choice is written, once.

#include "cloud/model/entity_id.h"
#include "cloud/model/entity_type.h"
#include "cloud/model/ziv_department.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace cloud {
class ThingsboardClient;
}

namespace client {

class Clock;

struct DepartmentChoice {
    QList<cloud::ZivDepartment> departments;
    std::optional<QString> chosenId;
    std::optional<QString> loadedId;  // what the platform holds
    std::optional<QString> chosenName;

    // The owner read when the screen opened, none when it has no department.
    void setOwner(const std::optional<cloud::ZivDepartment>& owner);
    void choose(int row);
    // The chosen department in the list, null when it is not there.
    [[nodiscard]] const cloud::ZivDepartment* listed() const;
    // The chosen id when it differs from what the platform holds.
    [[nodiscard]] std::optional<QString> changed() const;
};

// The department picker, opening at the chosen one; a toast and no picker when there
// are none. The row picked, if any, within `departments`.
[[nodiscard]] QCoro::Task<std::optional<int>> pickDepartmentRow(QWidget* page, Clock& clock,
                                                                QList<cloud::ZivDepartment> departments,
                                                                std::optional<QString> chosenId);

// Gives `entity` to the department; a refusal throws.
[[nodiscard]] QCoro::Task<> assignToDepartment(cloud::ThingsboardClient& cloud, cloud::EntityId entity,
                                               cloud::EntityType type, QString department);

}  // namespace client
