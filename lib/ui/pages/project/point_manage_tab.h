#pragma once

// The asset management's monitoring-point tab: the project's points, one card each
// (label, bound device and target, metric tags, creation date; Edit, Create Work
// Order, Delete), filtered by the page's keyword without a request. Loads are
// numbered as the device tab's. Opens "monitoring_point_editor" (true reloads) and
// "workorder_editor" through the screen factory.

#include "ui/pages/project/asset_manage_tab.h"

namespace client {

class PointManageTab final : public AssetRowsTab<AssetMonitoringPointItem> {
    Q_OBJECT
public:
    // Starts the first load.
    PointManageTab(AppServices& services, ProjectInfo project, QWidget* parent = nullptr);

    [[nodiscard]] QList<AssetMonitoringPointItem> filtered() const override
    {
        return filterAssetPoints(_rows, _keyword);
    }

    QCoro::Task<> handleDelete(AssetMonitoringPointItem row);
    QCoro::Task<> openCreateWorkorder(AssetMonitoringPointItem row);
    QCoro::Task<> handleEdit(AssetMonitoringPointItem row);

private:
    [[nodiscard]] QCoro::Task<AssetLoad<AssetMonitoringPointItem>> _fetch() override;
    [[nodiscard]] QString _failedText() const override;
    [[nodiscard]] QString _emptyText(bool filtering) const override;
    [[nodiscard]] QWidget* _buildCard(const AssetMonitoringPointItem& row) override;
};

}  // namespace client
