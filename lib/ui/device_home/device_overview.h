#pragma once

// The home screen of one opened instrument. It owns the instrument's connection set
// for as long as it is open: made after the saved row is read (its address, else
// the hotspot address of the settings), closed when the page goes. It shows the
// loading view until the set exists, then the app bar over the Overview and
// Settings tabs; it asks the instrument for its targets and attributes once the
// first heartbeat check has found a way to it (or at the first connection), checks
// the instrument's clock, reports changes of the live connection after its first
// 5 s (a loss once, then the return), shows a banner while a lost connection is
// being made again, clears the instrument holder's error texts and opens the sub-pages by key.
//
// Every step after a wait first checks that the page is still open and otherwise
// does nothing more. UI thread only.

#include "state/web_socket_state.h"
#include "ui/device_home/device_connection_set.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;
class QStackedLayout;
class QStackedWidget;
class QTabBar;

namespace client {

class HomeAppBar;
class LoadingPage;
class SettingTab;

class DeviceOverview final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kPhaseMessagesAfterMs = 5000;
    static constexpr qint64 kClockDriftLimitMs = 120000;
    static constexpr int kClockDriftWarnings = 3;
    static constexpr qint64 kInitializedPollMs = 2000;
    static constexpr qint64 kClockCheckRetryMs = 30000;
    static constexpr int kOverviewTab = 0;
    static constexpr int kSettingsTab = 1;

    DeviceOverview(AppServices& services, QString deviceId, QWidget* parent = nullptr);
    ~DeviceOverview() override;

    [[nodiscard]] const QString& deviceId() const { return _deviceId; }
    [[nodiscard]] bool isInitialized() const { return _initialized; }
    [[nodiscard]] DeviceConnectionSet& connectionSet() { return *_set; }

    // Null while the loading view shows.
    [[nodiscard]] HomeAppBar* appBar() const { return _appBar; }
    [[nodiscard]] QTabBar* tabBar() const { return _tabBar; }
    [[nodiscard]] QStackedWidget* tabViews() const { return _tabViews; }
    [[nodiscard]] SettingTab* settingTab() const { return _settingTab; }
    [[nodiscard]] LoadingPage* loadingPage() const { return _loading; }
    // Shown while the live connection is lost and being made again.
    [[nodiscard]] QLabel* reconnectBanner() const { return _banner; }

    // Pushes the sub-page of `key` on the router holding the page.
    void toPath(const QString& key);

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> _initializeDevice(QPointer<DeviceOverview> self);
    static QCoro::Task<> _deviceTimeCheck(QPointer<DeviceOverview> self);
    // The instrument's targets and attributes, once per page.
    void _askInstrument();
    void _showContent();
    void _onConnectionState(const WebSocketState& next);
    void _showBanner();
    void _onDeviceState();
    void _retranslate();

    AppServices& _services;
    QString _deviceId;
    // The app bar's title: the saved name, else the id.
    QString _name = _deviceId;
    qint64 _createdAt;
    bool _initialized = false;
    bool _askedInstrument = false;
    std::unique_ptr<DeviceConnectionSet> _set;
    WebSocketState _lastConnectionState;
    QStackedLayout* _stack;
    LoadingPage* _loading;
    QWidget* _content = nullptr;
    HomeAppBar* _appBar = nullptr;
    QTabBar* _tabBar = nullptr;
    QLabel* _banner = nullptr;
    // The live connection was lost and is not back yet.
    bool _lost = false;
    bool _connectedOnce = false;
    QStackedWidget* _tabViews = nullptr;
    SettingTab* _settingTab = nullptr;
    QList<QPointer<QWidget>> _subPages;
};

// Pushes the home screen of the saved instrument `deviceId` on the router holding
// `anchor`; false outside every router.
bool openDeviceOverview(QWidget* anchor, AppServices& services, const QString& deviceId);

}  // namespace client
