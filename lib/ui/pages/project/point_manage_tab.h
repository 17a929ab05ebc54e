#pragma once

// The asset management's monitoring-point tab: the project's points, one card each
// (label, bound device and target, metric tags, creation date; Edit, Create Work
// Order, Delete), filtered by the page's keyword without a request. Loads are
// numbered as the device tab's. Opens "monitoring_point_editor" (true reloads) and
// "workorder_editor" through the screen factory.

#include "services/project/project_info.h"
#include "view_models/office/asset_items.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace client {

class AppServices;
class AssetManageList;

class PointManageTab final : public QWidget {
    Q_OBJECT
public:
    // Starts the first load.
    PointManageTab(AppServices& services, ProjectInfo project, QWidget* parent = nullptr);

    // As DeviceManageTab::setInputs.
    void setInputs(const QString& keyword, int reloadCount);

    [[nodiscard]] const QList<AssetMonitoringPointItem>& rows() const { return _rows; }
    [[nodiscard]] QList<AssetMonitoringPointItem> filtered() const { return filterAssetPoints(_rows, _keyword); }
    [[nodiscard]] bool isLoading() const { return _loading; }
    [[nodiscard]] int loadCount() const { return _loadCount; }
    [[nodiscard]] AssetManageList* list() const { return _list; }

    QCoro::Task<> loadData();
    QCoro::Task<> handleDelete(AssetMonitoringPointItem row);
    QCoro::Task<> openCreateWorkorder(AssetMonitoringPointItem row);
    QCoro::Task<> handleEdit(AssetMonitoringPointItem row);

Q_SIGNALS:
    void loadEnded();

protected:
    void changeEvent(QEvent* event) override;

private:
    void _rebuild();
    [[nodiscard]] QWidget* _buildCard(const AssetMonitoringPointItem& row);

    AppServices& _services;
    ProjectInfo _project;
    QString _keyword;
    int _reloadCount = 0;
    QList<AssetMonitoringPointItem> _rows;
    bool _loading = true;
    int _loadCount = 0;
    AssetManageList* _list;
};

}  // namespace client
