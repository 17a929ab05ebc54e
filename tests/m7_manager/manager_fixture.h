#pragma once

// The M7 target manager pushed on a router in a shown window, over the run's services
// on fakes and a real connection set for a FakeInstrument playing an M7 on loopback.

#include "base/async.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "state/target_bloc.h"
#include "state/wy_device_bloc.h"
#include "support/await.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/router_window.h"
#include "support/sample_target.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/device_home/device_connection_set.h"
#include "ui/shell/router.h"
#include "ui/target_manager/m7/m7_target_manage.h"
#include "ui/target_manager/target_manage.h"

#include "base/config/app_config_bloc.h"

#include <QCoreApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace m7test {

inline const QString kDeviceId = QStringLiteral("WY0001");

using support::target;

class ManagerFixture : public testing::Test {
protected:
    ManagerFixture()
    {
        instrument.clientAttributes["model"] = "M7";
        set.create(QStringLiteral("127.0.0.1"), instrument.port());
        api().rebase(instrument.baseUrl());
    }

    ~ManagerFixture() override
    {
        delete entry.data();
        delete page.data();
        router.reset();
        support::processEvents();
    }

    void TearDown() override
    {
        qsizetype seen = -1;
        while (seen != instrument.rpcCalls().size()) {
            seen = instrument.rpcCalls().size();
            support::spinFor(100);
        }
        set.close();
        support::processEvents();
    }

    [[nodiscard]] client::WyApiClient& api() { return services->instrument(); }
    [[nodiscard]] client::WyDeviceBloc& device() { return *set.device(); }
    [[nodiscard]] client::TargetBloc& bloc() { return *set.targets(); }

    // The holder's attributes: the model and the status.
    void attributes(const QString& model, client::WyDeviceStatus status = client::WyDeviceStatus::idle)
    {
        client::WyDeviceAttribute attribute;
        attribute.model = model;
        attribute.wyDeviceStatus = status;
        device().add(client::UpdateDeviceAttributes{attribute});
        ASSERT_TRUE(support::waitUntil([&] {
            const auto& a = device().state().deviceAttribute;
            return a && a->model == model && a->wyDeviceStatus == status;
        }));
    }

    // The instrument's targets, shown in the holder; the reference point and the
    // initialisation time, which a target never sends, come as the instrument reports them.
    void load(const QList<client::Target>& targets)
    {
        client::Json list = client::Json::array();
        for (const auto& t : targets) {
            client::Json json = t.convertToJson();
            if (t.refPoint)
                json["refPoint"] = t.refPoint->toJson();
            if (t.initTs > 0)
                json["initTs"] = t.initTs;
            list.push_back(json);
        }
        instrument.targets = list;
        bloc().add(client::RequestTargets{});
        ASSERT_TRUE(support::waitUntil(
            [&] { return !bloc().state().isLoading && bloc().state().targets.size() == targets.size(); }));
    }

    void setAdvanced(bool on) { services->config().switchAdvancedMode(on); }

    // As the app opens it: the target-management page, which shows the M7 manager for
    // the holder's model.
    client::M7TargetManage* openThroughTargetManage()
    {
        attributes(QStringLiteral("M7"));
        entry = new client::TargetManage(set.scope());
        client::launch(router->pushPage(entry), QStringLiteral("push"));
        page = entry->findChild<client::M7TargetManage*>();
        EXPECT_NE(page.data(), nullptr);
        EXPECT_TRUE(support::waitUntil([&] { return !pictureCameras().isEmpty(); }));
        support::processEvents();
        return page;
    }

    client::M7TargetManage* open()
    {
        page = new client::M7TargetManage(set.scope());
        client::launch(router->pushPage(page), QStringLiteral("push"));
        // The canvas asks for the camera's picture once it has loaded; tests count the
        // requests that come after that one.
        EXPECT_TRUE(support::waitUntil([&] { return !pictureCameras().isEmpty(); }));
        support::processEvents();
        return page;
    }

    [[nodiscard]] QString toast() const
    {
        return support::toastText(window);
    }
    void dismissToast()
    {
        services.clock.advance(client::kToastMs + 1);
        support::processEvents();
    }

    [[nodiscard]] QWidget* topOverlayContent() const
    {
        return support::overlayContent(window);
    }

    [[nodiscard]] int calls(const char* method) const
    {
        return static_cast<int>(instrument.rpcCalls(QString::fromLatin1(method)).size());
    }

    [[nodiscard]] QList<int> pictureCameras() const
    {
        QList<int> out;
        for (const auto& call : instrument.rpcCalls(QStringLiteral("wyGetLatestPicture")))
            out << call.params.value("cameraId", -1);
        return out;
    }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeInstrument instrument{kDeviceId, QStringLiteral("M7")};
    support::RouterWindow stage{services.clock, QSize(900, 900)};
    QWidget& window = stage.window;
    std::unique_ptr<shell::Router>& router = stage.router;
    client::DeviceConnectionSet set{*services, kDeviceId};
    QPointer<client::M7TargetManage> page;
    QPointer<client::TargetManage> entry;  // when opened through it
};

}  // namespace m7test
