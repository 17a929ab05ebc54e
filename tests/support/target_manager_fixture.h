#pragma once

// A target manager screen pushed on a router in a shown window, over the run's
// services on fakes and a real connection set for a FakeInstrument playing `model` on
// loopback. Time is the fake clock's. `Screen` is the manager (M7, M9, T8L); each
// family's fixture adds how it opens and what it probes.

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
#include "ui/target_manager/target_manage.h"
#include "ui/target_manager/widgets/target_picture_section.h"

#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace support {

inline const QString kManagerDeviceId = QStringLiteral("WY0001");

template <class Screen>
class TargetManagerFixture : public testing::Test {
protected:
    explicit TargetManagerFixture(const QString& model) : instrument{kManagerDeviceId, model}
    {
        instrument.clientAttributes["model"] = model.toStdString();
        set.create(QStringLiteral("127.0.0.1"), instrument.port());
        api().rebase(instrument.baseUrl());
    }

    ~TargetManagerFixture() override
    {
        delete entry.data();
        delete page.data();
        router.reset();
        processEvents();
    }

    void TearDown() override
    {
        settle();
        set.close();
        processEvents();
    }

    // Until no request comes in any more.
    void settle()
    {
        qsizetype seen = -1;
        while (seen != instrument.rpcCalls().size()) {
            seen = instrument.rpcCalls().size();
            spinFor(100);
        }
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
        ASSERT_TRUE(waitUntil([&] {
            const auto& a = device().state().deviceAttribute;
            return a && a->model == model && a->wyDeviceStatus == status;
        }));
    }

    // The holder gets no attribute set: the instrument refuses to give one.
    void noAttributes()
    {
        instrument.onRpc(QStringLiteral("getAttribute"), FakeInstrument::refusal("500", "busy"));
    }

    void calibrationMode(bool on)
    {
        device().add(client::UpdateFactoryCalibrationMode{on});
        ASSERT_TRUE(waitUntil([&] { return device().state().isFactoryCalibrationMode == on; }));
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
        ASSERT_TRUE(waitUntil(
            [&] { return !bloc().state().isLoading && bloc().state().targets.size() == targets.size(); }));
    }

    void setAdvanced(bool on) { services->config().switchAdvancedMode(on); }

    // The screen itself, pushed.
    Screen* pushScreen()
    {
        page = new Screen(set.scope());
        client::launch(router->pushPage(page), QStringLiteral("push"));
        processEvents();
        return page;
    }

    // As the app opens it: the target-management page, which picks the manager by the
    // holder's model.
    QWidget* pushTargetManage()
    {
        entry = new client::TargetManage(set.scope());
        client::launch(router->pushPage(entry), QStringLiteral("push"));
        processEvents();
        page = entry->findChild<Screen*>();
        return entry;
    }

    [[nodiscard]] QString toast() const { return toastText(window); }
    void dismissToast()
    {
        services.clock.advance(client::kToastMs + 1);
        processEvents();
    }

    [[nodiscard]] QWidget* topOverlayContent() const { return overlayContent(window); }
    void closeOverlay()
    {
        if (auto* overlay = client::ModalOverlay::topmost(&window))
            overlay->close();
        processEvents();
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
        settle();
        return pictureCameras().mid(before);
    }

    LogCapture logs;
    TestServices services;
    FakeInstrument instrument;
    RouterWindow stage{services.clock, QSize(900, 900)};
    QWidget& window = stage.window;
    std::unique_ptr<shell::Router>& router = stage.router;
    client::DeviceConnectionSet set{*services, kManagerDeviceId};
    QPointer<Screen> page;
    QPointer<client::TargetManage> entry;  // when opened through it
};

}  // namespace support
