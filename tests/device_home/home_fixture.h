#pragma once

// An instrument's home screen pushed on a router in a shown window, over the run's
// services on fakes, opened for a FakeInstrument playing an M7 on loopback. The
// saved row points at the fake unless a test saves another; the instrument answers
// the heartbeat unless a test makes it `unreachable()`. The native sync stop is
// recorded in `closing`, beside the holders as they close.

#include "base/async.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "state/target_bloc.h"
#include "state/web_socket_bloc.h"
#include "state/wy_device_bloc.h"
#include "store/wy_device_repository.h"
#include "support/await.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/router_window.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/device_home/device_overview.h"
#include "ui/device_home/home_app_bar.h"
#include "ui/device_home/setting_tab.h"
#include "ui/shell/router.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace hometest {

inline const QString kDeviceId = QStringLiteral("WY0001");

class HomeFixture : public testing::Test {
protected:
    HomeFixture()
    {
        instrument.clientAttributes["model"] = "M7";
    }

    ~HomeFixture() override
    {
        delete page.data();
        router.reset();
        support::processEvents();
        // Attribute caching started without waiting ends before the file goes.
        (void)support::await(services->deviceRepository().listSavedDevices());
        support::processEvents();
    }

    [[nodiscard]] client::WyApiClient& api() { return services->instrument(); }

    // The saved row, by default at the fake's address.
    void saveRow(std::optional<QString> ip = QStringLiteral("127.0.0.1"), std::optional<qint64> port = std::nullopt)
    {
        client::WyDeviceRepository::SaveOptions options;
        options.ipAddress = std::move(ip);
        options.port = port ? port : std::optional<qint64>(instrument.port());
        support::await(services->deviceRepository().saveDevice(kDeviceId, std::nullopt, QStringLiteral("pier"), true,
                                                                true, options));
    }

    // Every RPC and plain request of the fake fails: no way to the instrument.
    void unreachable()
    {
        instrument.onRpc(QStringLiteral("getAttribute"), support::FakeResponse::drop());
        instrument.onRpc(QStringLiteral("getTargets"), support::FakeResponse::drop());
    }

    client::DeviceOverview* open()
    {
        services.nativeData.onSend = [this] { closing << QStringLiteral("syncStop"); };
        page = new client::DeviceOverview(*services, kDeviceId);
        client::launch(router->pushPage(page), QStringLiteral("push"));
        return page;
    }

    // Until the tabs show.
    [[nodiscard]] bool ready()
    {
        return support::waitUntil([&] { return page && page->appBar() != nullptr; });
    }

    // Until the heartbeat has pointed the RPC client at the fake.
    [[nodiscard]] bool linked()
    {
        return support::waitUntil([&] { return api().baseUrl() == instrument.baseUrl(); });
    }

    [[nodiscard]] client::DeviceConnectionSet& set() { return page->connectionSet(); }

    void closePage()
    {
        router->popPage(page);
        services.clock.advance(shell::Router::kTransitionMs + 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(page.isNull());
    }

    [[nodiscard]] QString toast() const
    {
        return support::toastText(window);
    }
    // Lets the toast shown go.
    void dismissToast() { services.clock.advance(client::kToastMs + 1); }

    [[nodiscard]] QWidget* topPopup() const
    {
        return support::overlayContent(window);
    }

    [[nodiscard]] int calls(const char* method) const
    {
        return static_cast<int>(instrument.rpcCalls(QString::fromLatin1(method)).size());
    }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeInstrument instrument{kDeviceId, QStringLiteral("M7")};
    support::RouterWindow stage{services.clock, QSize(900, 700)};
    QWidget& window = stage.window;
    std::unique_ptr<shell::Router>& router = stage.router;
    QPointer<client::DeviceOverview> page;
    QStringList closing;
};

}  // namespace hometest
