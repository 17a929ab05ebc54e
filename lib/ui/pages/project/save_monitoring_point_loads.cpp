// The point editor's loads: the project's devices and the stored values of the
// point it edits, both started when the page opens.

#include "ui/pages/project/save_monitoring_point_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "base/user_text.h"
#include "cloud/service/attribute_service.h"
#include "cloud/service/device_service.h"
#include "cloud/thingsboard_client.h"
#include "services/app_services.h"
#include "services/project/attribute_values.h"
#include "ui/components/failure_report.h"
#include "ui/components/toast.h"
#include "view_models/threshold/threshold_setting_controller.h"

#include <QLineEdit>

namespace client {

// Fills _devices for the device picker. _loadingDevices is true for the length of the fetch, which
// makes the picker answer with a "please wait" toast and the empty selector show its loading text.
QCoro::Task<> SaveMonitoringPointPage::_loadDevices()
{
    const LifeGuard guard(this);
    _loadingDevices = true;
    _refresh();
    QList<DevicePickerItem> devices = co_await getDevicesList(_services.cloud(), _project.id, _metrics.byType, this);
    // The page may have been destroyed during the wait, so no member may be touched before this
    // test. The same test follows the other waits in these loads.
    if (!guard)
        co_return;
    _devices = std::move(devices);
    _loadingDevices = false;
    _refresh();
}

// Needs _point to be set, which the constructor checks before launching it. It restores the form
// in stages: attributes first, then the bound device, then the targets if that device is a camera.
// It calls _refresh after each stage, so the early values show while later requests run.
QCoro::Task<> SaveMonitoringPointPage::_loadEditData()
{
    const LifeGuard guard(this);
    // Copied into the coroutine, as is the id below, so that both can still be used after a wait,
    // even in the failure log once the page is gone.
    const MonitoringPoint point = *_point;
    const QString pointId = point.id.id();
    cloud::ThingsboardClient& cloud = _services.cloud();
    _name->setText(point.label);
    _editLoading = true;
    try {
        QStringList keys{QStringLiteral("floorPlanMarker"), QStringLiteral("targetId"),
                         QStringLiteral("coordinateSystem")};
        // The threshold keys join the same request, so one answer serves both the form fields and
        // the controller.
        keys += _thresholds->attributeKeys();
        const cloud::EntityId entity = point.id;
        const cloud::AttributeKvEntries entries = co_await cloud.getAttributeService().getAttributeKvEntries(entity, keys);
        if (!guard)
            co_return;
        for (const auto& entry : entries) {
            const QString key = entry->getKey();
            if (key == QStringLiteral("floorPlanMarker")) {
                // A marker that cannot be read leaves _marker as it was.
                if (const auto marker = markerFromValue(entry->getValue(), pointId))
                    _marker = *marker;
            } else if (key == QStringLiteral("targetId")) {
                const QString id = kvText(entry->getValue()).trimmed();
                if (!id.isEmpty())
                    _targetId = id;
            } else if (key == QStringLiteral("coordinateSystem")) {
                // Matched against the stored names that also label the radio buttons. Any other
                // text keeps the current system.
                const QString system = kvText(entry->getValue()).trimmed();
                if (system == coordinateSystemName(CoordinateSystem::global))
                    _system = CoordinateSystem::global;
                else if (system == coordinateSystemName(CoordinateSystem::local))
                    _system = CoordinateSystem::local;
            }
        }
        _thresholds->applyAttributeEntries(entries);
        _refresh();

        const QList<MonitoringPointDeviceBinding> bindings =
            co_await MonitoringPoint::loadDevicesFormMonitoringPoint(point.id, cloud);
        if (!guard)
            co_return;
        if (bindings.isEmpty()) {
            debugLog(QStringLiteral("编辑监测点(") + pointId + QStringLiteral(") 未找到绑定设备关系(Measures)"));
        } else {
            // Only the first binding is used. Its key, when not blank, replaces the target id read
            // from the attributes: with attribute "T1" and key "T2", "T2" is kept.
            const MonitoringPointDeviceBinding& binding = bindings.first();
            if (const QString key = binding.key.trimmed(); !key.isEmpty())
                _targetId = key;
            const QString deviceId = binding.deviceId.id();
            // Recorded before the device is fetched, so the earlier binding is known even if the
            // fetch finds no device.
            _previousDeviceId = deviceId;
            const std::optional<cloud::PlatformDevice> device = co_await cloud.getDeviceService().getDevice(deviceId);
            if (!guard)
                co_return;
            if (!device) {
                debugLog(QStringLiteral("编辑监测点(") + pointId + QStringLiteral(") 获取绑定设备失败(deviceId=") +
                         deviceId + QLatin1Char(')'));
            } else {
                const QString label = co_await loadDeviceLabel(cloud, *device);
                if (!guard)
                    co_return;
                const bool camera = isCameraInstrumentType(device->type);
                // Must be set before the metrics loop, which looks metrics up by the selected
                // device's type, and before _loadTargetsOf, which drops its result unless this
                // device is still selected.
                _selectedDevice = *device;
                _deviceLabel = label;
                // Only metrics the device's type offers are ticked. With bound fields "a" and "b"
                // and offered metrics "a" and "c", just "a" is selected.
                for (const ThresholdMetric& metric : selectedDeviceMetrics()) {
                    if (binding.fields.contains(metric.code))
                        _selectedCodes.insert(metric.code);
                }
                // Targets apply to cameras only, so an id picked up from the attributes or the
                // binding key is dropped for other types.
                if (!camera) {
                    _targetId.reset();
                    _targets.clear();
                }
                _loadingTargets = camera;
                _refresh();
                if (camera && co_await _loadTargetsOf(*device)) {
                    const QString stored = _targetId.value_or(QString()).trimmed();
                    // The stored target is put back only if the device still lists it; otherwise
                    // the selector returns to its prompt. A failed or outdated load skips this
                    // block and leaves the id alone.
                    _targetId.reset();
                    for (const Target& target : _targets) {
                        if (!stored.isEmpty() && target.targetId.trimmed() == stored) {
                            _targetId = stored;
                            break;
                        }
                    }
                }
                if (!guard)
                    co_return;
            }
        }
    } catch (const Cancelled&) {
        // Cancellation is passed on, so it is neither logged as a failure nor shown to the user.
        throw;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("加载监测点数据失败(pointId=") + pointId + QStringLiteral("): "), e, WithStack::yes);
        // The log line needs only local values, but the toast needs a living page.
        if (guard)
            showToast(this, failureText(l10n::AppL10n::of().loadDataFailed(), e), _services.clock());
    }
    if (!guard)
        co_return;
    _editLoading = false;
    _refresh();
}

}  // namespace client
