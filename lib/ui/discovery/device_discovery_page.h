#pragma once

// The instrument list ("wy_home"): the saved instruments as a grid of cards, kept
// current by the one discovery service the page owns at a time. The page starts
// discovery at once or offers the scan dialog when it opens (by the discovery
// preferences), lets the user start and stop scans with a choice of sources, search
// the list, open, pin, rename and delete instruments and add one by hand.
//
// Opening an instrument pauses the cloud source for as long as the task given by the
// route runs (the instrument's screen is open) and resumes it afterwards, also when
// that task fails. The other sources go on, and the page keeps taking their lists.
// Every step after a wait checks that the page still exists. UI thread only.

#include "services/device_discovery/device_discovery_service.h"
#include "services/device_discovery/discovered_device.h"
#include "store/wy_device_repository.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace client {

class AppServices;
class DeviceGrid;
class DeviceItem;
struct DeviceItemActions;
struct DeviceSaveItem;
class TweenWifiIcon;

class DeviceDiscoveryPage final : public QWidget {
    Q_OBJECT
public:
    // Shows the instrument's screen over `page` and completes when it has closed.
    using OpenInstrument = std::function<QCoro::Task<>(QWidget* page, DiscoveredDevice device)>;

    // The services outlive the page.
    DeviceDiscoveryPage(AppServices& services, OpenInstrument openInstrument, QWidget* parent = nullptr);
    ~DeviceDiscoveryPage() override;

    [[nodiscard]] DeviceDiscoveryService& service() const { return *_service; }
    [[nodiscard]] DiscoveryFlags discoveryFlags() const { return _flags; }
    [[nodiscard]] bool isScanning() const { return _scanning; }
    [[nodiscard]] const QList<DiscoveredDevice>& devices() const { return _devices; }
    // The list after the search, in list order.
    [[nodiscard]] QList<DiscoveredDevice> filteredDevices() const;
    // The cards shown, in grid order.
    [[nodiscard]] QList<DeviceItem*> cards() const;
    [[nodiscard]] DeviceItem* card(const QString& id) const { return _cards.value(id); }
    [[nodiscard]] bool isSearching() const { return _searchMode; }

    // The app bar's scan button: stops a running scan, else offers the scan dialog.
    void toggleScan();
    void setSearchMode(bool on);
    // Pushes the manual add form.
    void addDevice();

Q_SIGNALS:
    // The page shows a new list from its service.
    void devicesShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _buildBar();
    void _buildBody();
    void _retranslate();
    void _rebuild();
    void _syncCards(const QList<DiscoveredDevice>& shown);
    void _placeLayers();
    [[nodiscard]] DeviceItemActions _actionsFor(const QString& id);
    [[nodiscard]] bool _loggedIn() const;

    [[nodiscard]] DeviceDiscoveryService* _makeService(DiscoveryFlags flags);
    void _onDevices(const QList<DiscoveredDevice>& devices);
    [[nodiscard]] QCoro::Task<> _startDiscoveryFromPageOpen();
    [[nodiscard]] QCoro::Task<> _startDiscoveryFromButton();
    [[nodiscard]] QCoro::Task<> _configureDiscoveryService(DiscoveryFlags flags);
    [[nodiscard]] QCoro::Task<> _startDiscovery();
    [[nodiscard]] QCoro::Task<> _connectToDevice(DiscoveredDevice device);
    [[nodiscard]] QCoro::Task<> _deleteDevice(DiscoveredDevice device);
    void _editDevice(const DiscoveredDevice& device);
    [[nodiscard]] QCoro::Task<> _addDevicePage();
    void _saveManualDevice(const DeviceSaveItem& item);
    [[nodiscard]] static QCoro::Task<> _renameDevice(AppServices& services, QPointer<DeviceDiscoveryPage> page,
                                                     QString id, std::optional<QString> entityUuid, QString name);

    AppServices& _services;
    OpenInstrument _openInstrument;
    // The run's store: reads a closed page left running never reach a freed one.
    WyDeviceRepository& _repository;
    DeviceDiscoveryService* _service = nullptr;  // a child; replaced ones are disposed
    QMetaObject::Connection _subscription;
    DiscoveryFlags _flags;
    QList<DiscoveredDevice> _devices;
    bool _scanning = false;
    bool _searchMode = false;
    QString _searchText;
    QMap<QString, DeviceItem*> _cards;

    QWidget* _bar = nullptr;
    QToolButton* _back = nullptr;
    QLabel* _title = nullptr;
    QLineEdit* _search = nullptr;
    QToolButton* _clear = nullptr;
    QToolButton* _searchButton = nullptr;
    QToolButton* _scanButton = nullptr;
    TweenWifiIcon* _scanAnimation = nullptr;
    QToolButton* _addButton = nullptr;
    QWidget* _body = nullptr;
    QWidget* _noMatch = nullptr;
    QLabel* _noMatchText = nullptr;
    QWidget* _empty = nullptr;
    QLabel* _emptyTitle = nullptr;
    QLabel* _emptyStatus = nullptr;
    QWidget* _emptyButtons = nullptr;
    QPushButton* _emptyStart = nullptr;
    QPushButton* _emptyAdd = nullptr;
    QScrollArea* _scroll = nullptr;
    QProgressBar* _progress = nullptr;
    QLabel* _count = nullptr;
    QLabel* _scanningText = nullptr;
    DeviceGrid* _grid = nullptr;
    QToolButton* _fab = nullptr;
};

}  // namespace client
