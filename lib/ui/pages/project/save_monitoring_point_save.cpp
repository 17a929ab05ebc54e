// The point editor's save: the form's checks, then the writes of point_save.h.

#include "ui/pages/project/save_monitoring_point_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "ui/components/failure_report.h"
#include "ui/components/toast.h"
#include "ui/shell/router.h"
#include "view_models/threshold/threshold_setting_controller.h"

#include <QLineEdit>
#include <QPushButton>

namespace client {

// Checks the form in a fixed order (name, device, metrics, target, thresholds); the first failure
// shows its toast and returns before anything is written. What the writes need is copied from the
// members into the inputs before the first suspension, so the save can go on after the page has
// closed. Page members are touched after that only behind the guard.
QCoro::Task<> SaveMonitoringPointPage::handleSave()
{
    if (_saving)
        co_return;
    // Taken while the page surely exists; after a suspension it is what tells whether `this` may
    // still be used.
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    const QString name = _name->text().trimmed();
    if (name.isEmpty()) {
        showToast(this, t.enterMonitoringPointName(), _services.clock());
        co_return;
    }
    if (!_selectedDevice) {
        showToast(this, t.selectBoundDevice(), _services.clock());
        co_return;
    }
    const QStringList codes = orderedSelectedMetricCodes();
    if (codes.isEmpty()) {
        showToast(this, t.selectOneMetric(), _services.clock());
        co_return;
    }
    const bool camera = selectedDeviceIsZqn();
    // An unset target and one of blanks only both become the empty string, which stops the save
    // for a camera.
    const QString targetId = _targetId.value_or(QString()).trimmed();
    if (camera && targetId.isEmpty()) {
        showToast(this, t.selectMonitoringTarget(), _services.clock());
        co_return;
    }
    const ThresholdValidationResult validation = _thresholds->validate(selectedDeviceMetrics(), t);
    if (!validation.isValid) {
        showToast(this, validation.message.value_or(t.invalidThresholdSettings()), _services.clock());
        co_return;
    }

    PointSaveInputs inputs;
    inputs.projectId = _project.id;
    if (_point)
        inputs.pointId = _point->id;
    inputs.label = name;
    inputs.device = *_selectedDevice;
    inputs.deviceLabel = _deviceLabel;
    // A target id still held while a device of another kind is selected is not saved with it.
    inputs.targetId = camera ? targetId : QString();
    inputs.previousDeviceId = _previousDeviceId;
    inputs.codes = codes;
    inputs.marker = _marker;
    inputs.system = _system;
    // Every enabled metric's changes, also those of other device types.
    inputs.thresholds = _thresholds->changedAttributes();
    const bool creating = !_point;
    // Built before the inputs are moved into savePoint, since it reads the device from them.
    const QString logPrefix = QString(creating ? QStringLiteral("创建") : QStringLiteral("更新")) +
                              QStringLiteral("监测点失败(projectId=") + _project.id.id() +
                              QStringLiteral(", pointId=") + (_point ? _point->id.id() : QStringLiteral("null")) +
                              QStringLiteral(", deviceType=") + inputs.device.type + QStringLiteral(", device=") +
                              inputs.device.name + QStringLiteral(", target=") + targetId +
                              QStringLiteral(", metrics=") + QString::number(codes.size()) + QStringLiteral("): ");
    _setSaving(true);
    try {
        // The progress object is shared, so it outlives the page if that closes during the writes,
        // and a second press passes the same one on.
        co_await savePoint(_services.cloud(), std::move(inputs), _progress, _services.clock());
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        logFailure(logPrefix, e, WithStack::yes);
        if (guard) {
            showFailureToast(this, creating ? t.createPointFailed() : t.updatePointFailed(), e, _services.clock());
            // The page stays open with its entries, and clearing the flag lets the user press save
            // again.
            _setSaving(false);
        }
        co_return;
    }
    if (!guard)
        co_return;
    _setSaving(false);
    showToast(this, creating ? t.pointCreated() : t.pointUpdated(), _services.clock(), ToastKind::success);
    Q_EMIT saved();
    if (shell::Router* router = shell::Router::of(this))
        router->popPage(this, QVariant(true));
}

}  // namespace client
