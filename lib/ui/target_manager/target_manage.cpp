/*
 * Hosts one manager page, picked by the model in the device state. The constructor asks for the
 * targets and shows a page at once, and each state change runs _showManager again, which swaps the
 * page only when its key differs. The model check is scheduled on the clock and does not affect
 * which page is shown.
 */
#include "ui/target_manager/target_manage.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "model/device_capabilities.h"
#include "services/app_services.h"
#include "state/target_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/toast.h"
#include "ui/device_home/device_home_registry.h"

#include <QVBoxLayout>

namespace client {

TargetManage::TargetManage(DeviceScope scope, QWidget* parent) : QWidget(parent), _scope(scope)
{
    setObjectName(QStringLiteral("targetManage"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    scope.targets.add(RequestTargets{});
    _showManager();
    connect(&scope.device, &WyDeviceBloc::stateChanged, this, [this] { _showManager(); });
    // After the first frame, so the toast has a window to show over.
    scope.services.clock().schedule(0, this, [this] { _checkDeviceModel(); });
}

QString TargetManage::managerKeyFor(const QString& model)
{
    // Case is ignored: "m9l" becomes "M9L" and gets the M9 key, while an empty model falls through
    // to the last return.
    const QString upper = model.toUpper();
    if (upper == QLatin1String("M7") || upper == QLatin1String("N5"))
        return device_home::kM7TargetManage;
    if (upper == QLatin1String("M9L") || upper == QLatin1String("M9L6K"))
        return device_home::kM9TargetManage;
    return device_home::kT8LTargetManage;
}

QString TargetManage::_getDeviceModel() const
{
    const auto& attribute = _scope.device.state().deviceAttribute;
    return attribute ? attribute->model.toUpper() : QString();
}

void TargetManage::_checkDeviceModel()
{
    const QString model = _getDeviceModel();
    if (!model.isEmpty() && DeviceSpec::isKnownModel(model))
        return;
    debugLog(QStringLiteral("错误：未知设备型号 ") + model);
    showToast(this, l10n::AppL10n::of().unknownDeviceModel(model), _scope.services.clock(), ToastKind::failure);
}

void TargetManage::_showManager()
{
    const QString key = managerKeyFor(_getDeviceModel());
    // State changes that leave the key alone must not rebuild the page, or whatever the user has
    // open in it would be lost.
    if (key == _shownKey && _content)
        return;
    // Without a builder the present page and its key stay, so the next state change tries again.
    const SubPageBuilder* build = deviceSubPage(key);
    if (!build)
        return;
    delete _content;
    _content = (*build)(_scope);
    _content->setParent(this);
    _column->addWidget(_content);
    _shownKey = key;
}

}  // namespace client
