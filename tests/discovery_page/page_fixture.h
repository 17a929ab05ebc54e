/*
 * Builds a complete discovery setting per test and gives short readers for what the page shows and
 * stores. The constructor points the network settings at the fakes; a test then adds its login,
 * preferences and saved rows, and only after that calls open(), because the page decides on
 * opening what to start. open() fills router and page, which the later readers build on. Dialogs,
 * toasts and named widgets are looked up from the window, while ids() asks the page itself.
 */
#pragma once

// The discovery screens over the run's services on fakes: a temporary preference
// file and store, the fake cloud at the platform address, fake instruments on
// loopback ports, a fake Wi-Fi scanner and a fake clock, in a window with the router
// the route table gives the page.

#include "base/net/http_transport.h"
#include "services/tb_client_service.h"
#include "store/device_database.h"
#include "support/await.h"
#include "support/fake_cloud.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/discovery/device_discovery_page.h"
#include "ui/discovery/device_discovery_routes.h"
#include "ui/discovery/device_item.h"
#include "ui/discovery/discovery_preferences.h"
#include "ui/shell/router.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace discoverypage {

// Ids of entities on the fake cloud.
inline constexpr const char* kEntity = "784f394c-42b6-435a-983c-b7beff2784f9";

class PageFixture : public testing::Test {
protected:
    PageFixture()
    {
        services.cloudLogin = true;
        // The whole settings value is read, changed in two fields and written back, so the other
        // network settings keep what they had.
        client::NetworkSettings network = services->network().get();
        network.platformBaseUrl = cloud.baseUrl();
        network.hotspotPort = hotspot.port();
        services->network().set(network);
        // The window owns this layout, and open() puts the router's view into it. Without margins
        // the view covers the full 1100 x 720.
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(1100, 720);
    }

    ~PageFixture() override
    {
        // The router goes before the overlays and before the last event run, while the window, the
        // services and their clock still exist.
        router.reset();
        // Dialogs left open end their waits before the window goes.
        qDeleteAll(window.findChildren<client::ModalOverlay*>(Qt::FindDirectChildrenOnly));
        // Work posted by the two deletions runs here, before the members themselves are destroyed.
        support::processEvents();
    }

    [[nodiscard]] client::TbClientService& tb() { return services->tbClient(); }
    [[nodiscard]] client::DiscoveryPreferences preferences() { return client::DiscoveryPreferences(services->preferences()); }

    // A failed ASSERT returns from this helper only, so the calling test goes on after it.
    void logIn()
    {
        const auto pair = cloud.issueTokens();
        (void)support::await(tb().loginFromToken(pair.token, pair.refreshToken));
        ASSERT_TRUE(tb().loggedIn());
    }

    // A saved row as discovery or the add form leaves it.
    void saveRow(const QString& id, const QString& name, std::optional<QString> ip = std::nullopt,
                 std::optional<qint64> port = std::nullopt, std::optional<QString> entity = std::nullopt)
    {
        // The order must match the columns of the INSERT. A missing optional becomes an empty
        // QVariant. A braced list is evaluated left to right, so the increment comes before the
        // second read and both times are equal: the first row gets 1700000000001 twice, the next
        // row 1700000000002.
        const QVariantList values{id,
                                  name,
                                  ip ? QVariant(*ip) : QVariant(),
                                  port ? QVariant(*port) : QVariant(),
                                  entity ? QVariant(*entity) : QVariant(),
                                  ++_rowTime,
                                  _rowTime};
        support::await(services->deviceDatabase().database().execute(
            QStringLiteral("INSERT INTO devices (device_id, name, ip_address, port, entity_uuid, last_seen_time,"
                           " create_time) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            values));
    }

    // An unknown id gives an empty map, not a failure.
    [[nodiscard]] QVariantMap row(const QString& id)
    {
        const auto rows = support::await(services->deviceDatabase().database().query(
            QStringLiteral("SELECT * FROM devices WHERE device_id = ?"), {id}));
        return rows.isEmpty() ? QVariantMap() : rows.first();
    }

    // Opens "/wy_home" in a router over the route table's page.
    client::DeviceDiscoveryPage* open()
    {
        shell::Route root;
        root.children = client::deviceDiscoveryRoutes(*services);
        // The router runs on the fake clock, so its timing moves only when a test advances that
        // clock.
        router = std::make_unique<shell::Router>(root, nullptr, services.clock);
        window.layout()->addWidget(router->view());
        window.show();
        router->go(QStringLiteral("/wy_home"));
        // The cast gives null when another page came up. The check is an EXPECT because ASSERT
        // cannot be used in a function that returns a value, so the caller may receive null.
        page = qobject_cast<client::DeviceDiscoveryPage*>(router->currentPage());
        EXPECT_NE(page, nullptr);
        return page;
    }

    // Null means no such popup under the window. A closed one is still found until it is deleted.
    [[nodiscard]] client::PopupWrap* dialog(const char* name = "scanDialog") const
    {
        return window.findChild<client::PopupWrap*>(QLatin1String(name));
    }
    // Null stands for a missing dialog as well as a missing checkbox, so a test that expects no
    // checkbox must first know the dialog is up.
    [[nodiscard]] QCheckBox* box(const char* name) const
    {
        client::PopupWrap* popup = dialog();
        return popup ? popup->findChild<QCheckBox*>(QLatin1String(name)) : nullptr;
    }
    [[nodiscard]] QString toast() const
    {
        return support::toastText(window);
    }
    // Needs a successful open(), since it reads through page. The ids come in the order of the
    // cards.
    [[nodiscard]] QStringList ids() const
    {
        QStringList out;
        for (const client::DeviceItem* card : page->cards())
            out << card->device().id;
        return out;
    }
    template <typename W>
    [[nodiscard]] W* find(const char* name) const
    {
        return window.findChild<W*>(QLatin1String(name));
    }
    // Measured up to the window, whose own visibility does not count. A widget that does not exist
    // gives false just like a hidden one.
    [[nodiscard]] bool shown(const char* name) const
    {
        const QWidget* w = find<QWidget>(name);
        return w && w->isVisibleTo(&window);
    }

    support::LogCapture logs;
    // Declared ahead of the cloud, which takes its clock, and of the window and router, which are
    // therefore destroyed first.
    support::TestServices services;
    support::FakeCloud cloud{services.clock};
    // Answers at the hotspot address of the settings.
    support::FakeInstrument hotspot{QStringLiteral("HOT0001")};
    QWidget window;
    std::unique_ptr<shell::Router> router;
    // Not owned. It is stale once the router is reset, until open() sets it again.
    client::DeviceDiscoveryPage* page = nullptr;

private:
    qint64 _rowTime = 1'700'000'000'000;
};

}  // namespace discoverypage
