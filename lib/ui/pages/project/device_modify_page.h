#pragma once

// Edits a device bound to a project: its display name (`deviceName`), the project
// that contains it and, for platform administrators, its owning department. Loads
// the projects (sorted by name, character-code order) and, for administrators, the
// owner and the department list when it opens; "Save" is disabled until then.
//
// A save writes the name first (a refused write fails the save before any relation
// is touched), then makes sure the chosen project "Contains" the device, and only
// then deletes the device's other "MonitoringProject" "Contains" relations, so a
// device never belongs to no project and the kept relation is never deleted; one
// relation that cannot be read or deleted is logged and skipped. A changed
// department is assigned last; a refusal fails the save. Pops with true after a save
// (and emits saved()).

#include "cloud/model/entity_id.h"
#include "cloud/model/platform_device.h"
#include "services/project/project_info.h"
#include "ui/pages/project/department_choice.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;
class QPushButton;

namespace client {

class AppBar;
class AppServices;

class DeviceModifyPage final : public QWidget {
    Q_OBJECT
public:
    DeviceModifyPage(AppServices& services, cloud::PlatformDevice device, std::optional<cloud::AssetId> projectId,
                     QString displayName, QWidget* parent = nullptr);

    [[nodiscard]] AppBar* appBar() const { return _bar; }
    [[nodiscard]] QLineEdit* nameField() const { return _name; }
    [[nodiscard]] QPushButton* projectSelector() const { return _project; }
    [[nodiscard]] QPushButton* departmentSelector() const { return _department; }
    [[nodiscard]] QWidget* departmentRow() const { return _departmentRow; }
    [[nodiscard]] QPushButton* saveButton() const { return _save; }
    [[nodiscard]] QWidget* progress() const { return _progress; }

    [[nodiscard]] bool isLoading() const { return _loading; }
    [[nodiscard]] bool isSaving() const { return _saving; }
    [[nodiscard]] const QList<ProjectInfo>& projects() const { return _projects; }
    [[nodiscard]] const QList<cloud::ZivDepartment>& departments() const { return _customer.departments; }
    [[nodiscard]] const QString& chosenProjectId() const { return _chosenProjectId; }
    [[nodiscard]] const std::optional<QString>& chosenDepartmentId() const { return _customer.chosenId; }

    [[nodiscard]] QString projectDisplayText() const;
    [[nodiscard]] QString departmentDisplayText() const;

    QCoro::Task<> loadInitialData();
    QCoro::Task<> showProjectPicker();
    QCoro::Task<> showDepartmentPicker();
    QCoro::Task<> handleSave();

Q_SIGNALS:
    void loaded();
    void saved();

private:
    [[nodiscard]] bool _canAssignCustomer() const;
    void _setLoading(bool loading);
    void _setSaving(bool saving);
    void _showChoices();

    AppServices& _services;
    cloud::PlatformDevice _device;
    QList<ProjectInfo> _projects;
    bool _loading = true;
    bool _saving = false;
    QString _chosenProjectId;
    DepartmentChoice _customer;

    AppBar* _bar;
    QWidget* _progress;
    QWidget* _form;
    QLineEdit* _name;
    QPushButton* _project;
    QPushButton* _department;
    QWidget* _departmentRow;
    QWidget* _departmentDivider;
    QPushButton* _save;
};

}  // namespace client
