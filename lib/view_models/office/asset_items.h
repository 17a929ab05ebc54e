#pragma once

// The rows of a project's asset management: its bound instruments and its
// monitoring points, read from the platform as a whole list per load, and the
// keyword filter both tabs apply to what they hold (no request).

#include "cloud/model/entity_id.h"
#include "cloud/model/platform_device.h"
#include "model/wy_device_status.h"
#include "services/project/monitoring_point.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace cloud {
class ThingsboardClient;
}  // namespace cloud

namespace client {

struct AssetDeviceItem {
    cloud::PlatformDevice device;
    std::optional<QString> displayName;  // attribute `deviceName` trimmed; none when blank
    QString serial;                      // attribute `deviceId` trimmed
    qint64 createdTime = 0;              // ms since the epoch; 0 when the record has none
    WyDeviceStatus wyDeviceStatus;
    bool active = false;

    // The platform's type, trimmed.
    [[nodiscard]] QString deviceModel() const { return device.type.trimmed(); }
    // The display name, else the serial.
    [[nodiscard]] QString shownName() const { return displayName.value_or(serial); }
};

struct AssetMonitoringPointItem {
    MonitoringPoint point;
    QString deviceName = QStringLiteral("-");  // "-" when no device name is known
    QString channelKey = QStringLiteral("-");  // "-" when no camera binding carries one
};

// What one load collected; `failed` after the list query failed (logged), with the
// rows gathered before it.
template <typename Item>
struct AssetLoad {
    QList<Item> rows;
    bool failed = false;
};

// The devices the project "Contains", each once, that carry an instrument serial;
// newest first. A device whose attributes fail is kept under its platform name,
// offline and idle; one that fails otherwise is left out. Each failure is logged.
[[nodiscard]] QCoro::Task<AssetLoad<AssetDeviceItem>> loadAssetDevices(cloud::ThingsboardClient& cloud,
                                                                       cloud::AssetId project);

// The project's points with their bound device's name and the channel key of their
// first camera binding; newest first. A device name is read at most once per load.
[[nodiscard]] QCoro::Task<AssetLoad<AssetMonitoringPointItem>> loadAssetPoints(cloud::ThingsboardClient& cloud,
                                                                               cloud::AssetId project);

// `keyword` is already trimmed and lower-cased; "" keeps every row.
[[nodiscard]] QList<AssetDeviceItem> filterAssetDevices(const QList<AssetDeviceItem>& rows, const QString& keyword);
[[nodiscard]] QList<AssetMonitoringPointItem> filterAssetPoints(const QList<AssetMonitoringPointItem>& rows,
                                                                const QString& keyword);

// "-" below 1; else the local "yyyy/MM/dd HH:mm".
[[nodiscard]] QString formatAssetDate(qint64 ms);

// The search field's text as both tabs filter by it.
[[nodiscard]] QString assetKeyword(const QString& text);

}  // namespace client
