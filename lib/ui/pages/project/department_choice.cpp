/*
 * Keeps a department selection beside the one last read, so that a caller can tell whether
 * anything needs writing. setOwner() makes both ids equal, choose() moves the chosen one, and
 * changed() compares them. The two coroutines let the user pick a row and send the assignment;
 * neither touches a DepartmentChoice, so the caller carries the values between them.
 */
#include "ui/pages/project/department_choice.h"

#include "base/l10n/gen/app_l10n.h"
#include "cloud/service/ziv_service.h"
#include "cloud/thingsboard_client.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"

#include <QWidget>

namespace client {

void DepartmentChoice::setOwner(const std::optional<cloud::ZivDepartment>& owner)
{
    chosenId = owner ? std::optional<QString>(owner->id) : std::nullopt;
    loadedId = chosenId;
    chosenName = owner ? std::optional<QString>(owner->name) : std::nullopt;
}

void DepartmentChoice::choose(int row)
{
    // `row` must be a valid index into `departments`; loadedId stays as it was, which is what lets
    // changed() see the difference.
    chosenId = departments[row].id;
    chosenName = departments[row].name;
}

const cloud::ZivDepartment* DepartmentChoice::listed() const
{
    for (const cloud::ZivDepartment& department : departments) {
        if (department.id == chosenId)
            return &department;
    }
    return nullptr;
}

std::optional<QString> DepartmentChoice::changed() const
{
    // With "a" loaded, choosing "b" gives "b" and going back to "a" gives none. With nothing
    // loaded, choosing "a" gives "a".
    return chosenId && chosenId != loadedId ? chosenId : std::nullopt;
}

// The list and the id are taken by value because the coroutine suspends while the picker is open;
// `page` and `clock` must outlive it.
QCoro::Task<std::optional<int>> pickDepartmentRow(QWidget* page, Clock& clock,
                                                  QList<cloud::ZivDepartment> departments,
                                                  std::optional<QString> chosenId)
{
    const auto& t = l10n::AppL10n::of();
    if (departments.isEmpty()) {
        showToast(page, t.noAvailableCustomers(), clock);
        co_return std::nullopt;
    }
    WheelRequest request;
    request.title = t.selectCustomer();
    for (int i = 0; i < departments.size(); ++i) {
        request.options.append(departments[i].pickerText());
        if (departments[i].id == chosenId)
            request.startRow = i;
    }
    const std::optional<int> row = co_await dialogsFor(page).pickRow(page, request);
    if (!row || *row < 0 || *row >= departments.size())
        co_return std::nullopt;
    co_return row;
}

QCoro::Task<> assignToDepartment(cloud::ThingsboardClient& cloud, cloud::EntityId entity, cloud::EntityType type,
                                 QString department)
{
    // The list lives in the coroutine frame, so it lasts until the awaited call ends.
    const QStringList ids{entity.id()};
    co_await cloud.getZivService().assignEntitiesToDepartment(ids, type, department);
}

}  // namespace client
