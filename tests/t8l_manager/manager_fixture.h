#pragma once

// The T8L target manager pushed on a router in a shown window, over the run's services
// on fakes and a real connection set for a FakeInstrument playing a T8L on loopback.
// Time is the fake clock's.

#include "base/async.h"
#include "base/config/app_config_bloc.h"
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
#include "ui/target_manager/t8l/t8l_target_manage.h"
#include "ui/target_manager/target_manage.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace t8ltest {

inline const QString kManagerDeviceId = QStringLiteral("WY0001");

class ManagerFixture : public testing::Test {
protected:
    ManagerFixture()
    {
        instrument.onRpc(QStringLiteral("wyGetLatestPicture"), instrument.ok());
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

    // The holder's attributes, and the instrument's, which the holder may read again.
    void attributes(const QString& model, client::WyDeviceStatus status = client::WyDeviceStatus::idle)
    {
        instrument.clientAttributes["model"] = model.toStdString();
        client::WyDeviceAttribute attribute;
        attribute.model = model;
        attribute.wyDeviceStatus = status;
        device().add(client::UpdateDeviceAttributes{attribute});
        ASSERT_TRUE(support::waitUntil([&] {
            const auto& a = device().state().deviceAttribute;
            return a && a->model == model && a->wyDeviceStatus == status;
        }));
    }

    // The holder gets no attribute set: the instrument refuses to give one.
    void noAttributes()
    {
        instrument.onRpc(QStringLiteral("getAttribute"), support::FakeInstrument::refusal("500", "busy"));
    }

    void calibrationMode(bool on)
    {
        device().add(client::UpdateFactoryCalibrationMode{on});
        ASSERT_TRUE(support::waitUntil([&] { return device().state().isFactoryCalibrationMode == on; }));
    }

    void setAdvanced(bool on) { services->config().switchAdvancedMode(on); }

    client::T8LTargetManage* open()
    {
        page = new client::T8LTargetManage(set.scope());
        client::launch(router->pushPage(page), QStringLiteral("push"));
        support::processEvents();
        return page;
    }

    // As the app opens it: the target-management page, which picks the manager by the
    // holder's model.
    QWidget* openThroughTargetManage()
    {
        entry = new client::TargetManage(set.scope());
        client::launch(router->pushPage(entry), QStringLiteral("push"));
        support::processEvents();
        page = entry->findChild<client::T8LTargetManage*>();
        return entry;
    }

    [[nodiscard]] QString toast() const { return support::toastText(window); }
    void dismissToast()
    {
        services.clock.advance(client::kToastMs + 1);
        support::processEvents();
    }

    [[nodiscard]] QWidget* topOverlayContent() const { return support::overlayContent(window); }
    void closeOverlay()
    {
        if (auto* overlay = client::ModalOverlay::topmost(&window))
            overlay->close();
        support::processEvents();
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

    // The pictures asked for from now on, once the requests in flight have landed.
    [[nodiscard]] QList<int> picturesSince(qsizetype before)
    {
        qsizetype seen = -1;
        while (seen != instrument.rpcCalls().size()) {
            seen = instrument.rpcCalls().size();
            support::spinFor(50);
        }
        return pictureCameras().mid(before);
    }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeInstrument instrument{kManagerDeviceId, QStringLiteral("T8L")};
    support::RouterWindow stage{services.clock, QSize(900, 900)};
    QWidget& window = stage.window;
    std::unique_ptr<shell::Router>& router = stage.router;
    client::DeviceConnectionSet set{*services, kManagerDeviceId};
    QPointer<client::T8LTargetManage> page;
    QPointer<client::TargetManage> entry;  // when opened through it
};

}  // namespace t8ltest
