#pragma once

// The asset management's device tab: the instruments a project "Contains", one card
// each (online tag, name, status, serial, type, creation date; Edit, Create Work
// Order, Unbind), filtered by the page's keyword without a request. Every load is
// numbered and only the newest started replaces the rows; the rows already shown
// stay during a reload. A press on a card opens the instrument (open_cloud_instrument.h,
// the existing row's name kept). Opens "device_modify" (true reloads) and
// "workorder_editor" through the screen factory.

#include "ui/pages/project/asset_manage_tab.h"

namespace client {

class DeviceManageTab final : public AssetRowsTab<AssetDeviceItem> {
    Q_OBJECT
public:
    // Starts the first load.
    DeviceManageTab(AppServices& services, ProjectInfo project, QWidget* parent = nullptr);

    [[nodiscard]] QList<AssetDeviceItem> filtered() const override { return filterAssetDevices(_rows, _keyword); }

    QCoro::Task<> navigateToDevice(AssetDeviceItem row);
    QCoro::Task<> handleUnbind(AssetDeviceItem row);
    QCoro::Task<> openCreateWorkorder(AssetDeviceItem row);
    QCoro::Task<> handleEdit(AssetDeviceItem row);

private:
    [[nodiscard]] QCoro::Task<AssetLoad<AssetDeviceItem>> _fetch() override;
    [[nodiscard]] QString _failedText() const override;
    [[nodiscard]] QString _emptyText(bool filtering) const override;
    [[nodiscard]] QWidget* _buildCard(const AssetDeviceItem& row) override;
};

}  // namespace client
