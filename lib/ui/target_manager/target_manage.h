#pragma once

// The target-manager entry page of an open instrument: reloads the targets from the
// instrument and shows the manager of the instrument's family (M7, M9 or T8L, the
// last also for every other model). An unknown or missing model is logged and
// toasted once after the first frame; the T8L manager is shown then.

#include "ui/device_home/device_scope.h"

#include <QWidget>

class QVBoxLayout;

namespace client {

class TargetManage final : public QWidget {
    Q_OBJECT
public:
    explicit TargetManage(DeviceScope scope, QWidget* parent = nullptr);

    // The sub-page key of the manager for the model, by its upper-cased text.
    [[nodiscard]] static QString managerKeyFor(const QString& model);
    // The key of the manager shown now.
    [[nodiscard]] const QString& shownManager() const { return _shownKey; }

private:
    [[nodiscard]] QString _getDeviceModel() const;
    void _checkDeviceModel();
    void _showManager();

    DeviceScope _scope;
    QVBoxLayout* _column;
    QWidget* _content = nullptr;
    QString _shownKey;
};

}  // namespace client
