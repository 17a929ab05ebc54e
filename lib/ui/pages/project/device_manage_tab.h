#pragma once

// The asset management's device tab: the instruments a project "Contains", one card
// each (online tag, name, status, serial, type, creation date; Edit, Create Work
// Order, Unbind), filtered by the page's keyword without a request. Every load is
// numbered and only the newest started replaces the rows; the rows already shown
// stay during a reload. A press on a card opens the instrument (open_cloud_instrument.h,
// the existing row's name kept). Opens "device_modify" (true reloads) and
// "workorder_editor" through the screen factory.

#include "services/project/project_info.h"
#include "view_models/office/asset_items.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace client {

class AppServices;
class AssetManageList;

class DeviceManageTab final : public QWidget {
    Q_OBJECT
public:
    // Starts the first load.
    DeviceManageTab(AppServices& services, ProjectInfo project, QWidget* parent = nullptr);

    // The page's inputs: a reload count other than the last one reloads; the keyword
    // (trimmed, lower-cased) only filters.
    void setInputs(const QString& keyword, int reloadCount);

    [[nodiscard]] const QList<AssetDeviceItem>& rows() const { return _rows; }
    [[nodiscard]] QList<AssetDeviceItem> filtered() const { return filterAssetDevices(_rows, _keyword); }
    [[nodiscard]] bool isLoading() const { return _loading; }
    [[nodiscard]] int loadCount() const { return _loadCount; }
    [[nodiscard]] AssetManageList* list() const { return _list; }

    QCoro::Task<> loadData();
    QCoro::Task<> navigateToDevice(AssetDeviceItem row);
    QCoro::Task<> handleUnbind(AssetDeviceItem row);
    QCoro::Task<> openCreateWorkorder(AssetDeviceItem row);
    QCoro::Task<> handleEdit(AssetDeviceItem row);

Q_SIGNALS:
    // A load ended (applied or dropped as overtaken).
    void loadEnded();

protected:
    void changeEvent(QEvent* event) override;

private:
    void _rebuild();
    [[nodiscard]] QWidget* _buildCard(const AssetDeviceItem& row);

    AppServices& _services;
    ProjectInfo _project;
    QString _keyword;
    int _reloadCount = 0;
    QList<AssetDeviceItem> _rows;
    bool _loading = true;
    int _loadCount = 0;
    AssetManageList* _list;
};

}  // namespace client
