#pragma once

// The fusion list of one instrument: every "3D_Fusion" relation in which its cloud
// device is master or slave, as rows the list screen shows and the editor takes, and
// the delete and calibrate calls on one row. The screen owns it, redraws on changed()
// and shows the questions and toasts.
//
// Loads may overlap (one at open, one after each delete or save): each is numbered and
// only the newest started applies its result, so a slow old load never brings back a
// list from before a delete. Work left running when the model goes drops its result.

#include "model/fusion_additional_info.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace cloud {
class ThingsboardClient;
}

namespace client {

class WyDeviceBloc;
class WyDeviceRepository;

enum class FusionRole { master, slave };

// One fusion as listed.
struct FusionItem final {
    QString masterName;
    QString slaveName;
    QStringList targetKeys;  // distinct, in order of first appearance
    FusionSaveInitialData initialData;

    bool operator==(const FusionItem&) const = default;
};

// The slave's target id of one pair: the trimmed peer X field without its ".dx"/".dy"
// (else ".x"/".y") end; the field whole when nothing is left before the end; the
// pair's own target key when the field is blank.
[[nodiscard]] QString parsePeerTargetKey(const QString& peerXField, const QString& targetKey);

// The items of that side of `currentCloudId` (exact id match) whose master name or id,
// or slave name or id, holds the trimmed search text, case ignored, in list order.
[[nodiscard]] QList<FusionItem> filterFusionItems(const QList<FusionItem>& items, const QString& currentCloudId,
                                                  FusionRole role, const QString& searchText);

// The header's name of the instrument: its attribute set's device name, else its id.
[[nodiscard]] QString instrumentHeaderName(const WyDeviceBloc& device);

class FusionManageModel final : public QObject {
    Q_OBJECT
public:
    // `fallbackName` is the peer name when the platform gives none ("Unknown Device",
    // in the language of the moment).
    using FallbackName = std::function<QString()>;

    // Everything handed in outlives the model.
    FusionManageModel(cloud::ThingsboardClient& cloud, WyDeviceRepository& devices, const WyDeviceBloc& device,
                      FallbackName unknownDevice, QObject* parent = nullptr);

    [[nodiscard]] const QList<FusionItem>& items() const { return _items; }
    [[nodiscard]] const QString& currentCloudId() const { return _currentCloudId; }
    [[nodiscard]] FusionRole role() const { return _role; }
    [[nodiscard]] const QString& searchText() const { return _searchText; }
    [[nodiscard]] QList<FusionItem> filteredItems() const;

    // Filter only; no request. Both emit changed().
    void setRole(FusionRole role);
    void setSearchText(const QString& text);

    // Replaces the items with the instrument's fusions: none without a cloud id (no
    // request) or when a query fails (logged). Never raises but Cancelled.
    QCoro::Task<> loadFusionItems();

    // The relation from the item's master to its slave. Raises what the request raises.
    QCoro::Task<> deleteFusion(FusionItem item);
    // {"calibrate3D": true} as time series on the item's master, whichever side this
    // instrument is; false when the platform refused it.
    QCoro::Task<bool> calibrate(FusionItem item);

Q_SIGNALS:
    void changed();

private:
    cloud::ThingsboardClient& _cloud;
    WyDeviceRepository& _devices;
    const WyDeviceBloc& _device;
    FallbackName _unknownDevice;
    QList<FusionItem> _items;
    QString _currentCloudId;
    FusionRole _role = FusionRole::master;
    QString _searchText;
    quint64 _loads = 0;  // number of the newest load started
};

}  // namespace client
