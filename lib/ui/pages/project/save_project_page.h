#pragma once

// Creates a project (no id) or edits one: the floor-plan area, then the basic form.
// Loads when it opens, not awaited (the form is usable at once). "Save" checks the
// name, the code and the type, writes the asset (only when the label changed), the
// seven project attributes in one call, and for a platform administrator a changed
// department; a refused write or assignment is a failure. A save pops the page with
// true (and emits saved()). A save started while an upload runs writes the plans as
// they stood when Save was pressed; two quick saves make one.

#include "cloud/model/asset.h"
#include "base/l10n/language_follower.h"
#include "model/floor_plan.h"
#include "ui/pages/project/department_choice.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace client {

class AppBar;
class AppServices;
class FloorPlanPicture;

class SaveProjectPage final : public QWidget {
    Q_OBJECT
public:
    SaveProjectPage(AppServices& services, std::optional<QString> projectId, QWidget* parent = nullptr);

    [[nodiscard]] AppBar* appBar() const { return _bar; }
    [[nodiscard]] QPushButton* saveButton() const { return _save; }
    [[nodiscard]] QLineEdit* nameField() const { return _name; }
    [[nodiscard]] QLineEdit* codeField() const { return _code; }
    [[nodiscard]] QLineEdit* addressField() const { return _address; }
    [[nodiscard]] QLineEdit* remarksField() const { return _remarks; }
    [[nodiscard]] QLineEdit* managerField() const { return _manager; }
    [[nodiscard]] QLineEdit* managerPhoneField() const { return _managerPhone; }
    [[nodiscard]] QPushButton* typeButton() const { return _type; }
    [[nodiscard]] QPushButton* customerButton() const { return _customerButton; }
    [[nodiscard]] QWidget* customerRow() const { return _customerRow; }
    [[nodiscard]] FloorPlanPicture* picture() const { return _picture; }
    [[nodiscard]] QToolButton* removePlanButton() const { return _removePlan; }

    [[nodiscard]] const std::optional<QString>& monitoringType() const { return _monitoringType; }
    [[nodiscard]] const QList<FloorPlan>& floorPlans() const { return _plans; }
    [[nodiscard]] const cloud::Asset& asset() const { return _asset; }
    [[nodiscard]] bool isSaving() const { return _saving; }
    [[nodiscard]] bool isLoading() const { return _loading; }

    QCoro::Task<> loadProjectData();
    QCoro::Task<> handleSave();
    QCoro::Task<> uploadFloorPlan();
    QCoro::Task<> pickType();
    QCoro::Task<> pickCustomer();
    void removeFloorPlans();

Q_SIGNALS:
    void saved();
    void loaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _setSaving(bool saving);
    void _showPlans();
    void _showType();
    void _showCustomer();
    [[nodiscard]] QWidget* _row(l10n::Text label, QWidget* control, bool required);

    AppServices& _services;
    std::optional<QString> _projectId;
    cloud::Asset _asset;
    bool _saving = false;
    bool _loading = true;
    bool _admin = false;
    std::optional<QString> _monitoringType;
    QList<FloorPlan> _plans;
    DepartmentChoice _customer;

    AppBar* _bar;
    QPushButton* _save;
    FloorPlanPicture* _picture;
    QToolButton* _removePlan;
    QLineEdit* _name;
    QLineEdit* _code;
    QLineEdit* _address;
    QLineEdit* _remarks;
    QLineEdit* _manager;
    QLineEdit* _managerPhone;
    QPushButton* _type;
    QPushButton* _customerButton;
    QWidget* _customerRow;
};

}  // namespace client
