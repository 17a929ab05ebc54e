#pragma once

// The factory calibration tab in a shown window, over the run's services on fakes:
// a real WyDeviceBloc whose store and client talk to a FakeInstrument playing a
// two-camera M9L, and the instrument's own live stream on its "/ws" as the stream
// the tab listens to. Statuses reach the holder as the connection holder passes
// them on; time moves only when a test advances the fake clock.

#include "base/app_paths.h"
#include "instrument/live/device_websocket.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/device.h"
#include "services/app_services.h"
#include "state/wy_device_bloc.h"
#include "store/device_database.h"
#include "store/wy_device_repository.h"
#include "support/await.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/target_manager/widgets/bottom_bar.h"
#include "ui/target_manager/widgets/factory_tab.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace calibration_test {

using client::FactoryCalibration;
using client::Json;
using client::WyDeviceStatus;

// A stored calibration of one camera.
inline FactoryCalibration calibration(qint64 camera, double distance, qint64 focalLength, bool calibrated = false,
                                      qint64 ts = 0, const QString& board = QStringLiteral("K6-FW8H480N2Q"))
{
    FactoryCalibration c = client::WyDeviceState::defaultCalibration(camera);
    c.actualMeasureDistance = distance;
    c.focalLength = focalLength;
    c.isCalibrated = calibrated;
    c.ts = ts;
    c.targetModel = board;
    return c;
}

class FactoryTabFixture : public testing::Test {
protected:
    FactoryTabFixture()
    {
        api().rebase(instrument.baseUrl());
        instrument.onRpc(QStringLiteral("wyFactoryCalibration"), instrument.ok());
        instrument.onRpc(QStringLiteral("wyGetLatestPicture"), instrument.ok());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(600, 900);
        window.show();
    }

    ~FactoryTabFixture() override
    {
        delete tab.data();
        if (live)
            support::await(live->dispose());
        support::processEvents();
    }

    // Attribute caching started without waiting ends before the file goes.
    void TearDown() override
    {
        (void)support::await(database.database().query(QStringLiteral("SELECT 1")));
        support::processEvents();
    }

    [[nodiscard]] client::WyApiClient& api() { return services->instrument(); }

    // The attribute set as the holder would have it from the instrument.
    void setAttributes(const QString& model, WyDeviceStatus status = WyDeviceStatus::idle,
                       std::vector<FactoryCalibration> calibrations = {})
    {
        client::WyDeviceAttribute a;
        a.model = model;
        a.wyID = QStringLiteral("WY0001");
        a.wyDeviceStatus = status;
        a.cameraFactoryCalibrations = client::CalibrationList(std::move(calibrations));
        device.add(client::UpdateDeviceAttributes{a});
    }
    // A status push as the connection holder hands it on ("1" measuring, "2" idle, "3" testing).
    void push(const char* code) { device.add(client::ReceivedWyDeviceStatusUpdate{QString::fromLatin1(code)}); }

    // The tab as a manager shows it, listening to the instrument's live stream.
    client::FactoryTab* open()
    {
        client::Device row;
        row.deviceId = QStringLiteral("WY0001");
        row.ipAddress = QStringLiteral("127.0.0.1");
        row.port = instrument.port();
        live = std::make_unique<client::DeviceWebsocket>(row, services->transport(), services->network(),
                                                         services.clock);
        support::await(live->connect());
        EXPECT_TRUE(support::waitUntil([&] { return instrument.ws().clientCount() == 1; }));
        tab = new client::FactoryTab(*services, device, live->messageStream(), &window);
        window.layout()->addWidget(tab);
        support::processEvents();
        return tab;
    }

    void enterMode()
    {
        device.add(client::UpdateFactoryCalibrationMode{true});
        support::processEvents();
    }

    // Types into a field as the user does.
    static void type(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        field->insert(text);
    }

    [[nodiscard]] QString toast() const
    {
        return support::toastText(window);
    }
    [[nodiscard]] client::BottomBar* bar() const { return client::shownBottomBar(&window); }
    // The pop-up open over the window, null when none is.
    [[nodiscard]] client::PopupWrap* dialog() const
    {
        return support::shownPopup(window);
    }
    [[nodiscard]] QString dialogTitle() const { return dialog() ? dialog()->titleLabel()->text() : QString(); }

    // The start button, then Calibration in its confirmation.
    void confirmStart()
    {
        tab->startButton()->click();
        ASSERT_TRUE(dialog()) << "no confirmation";
        ASSERT_EQ(dialogTitle(), QStringLiteral("Calibration"));
        dialog()->confirmButton()->click();
        support::processEvents();
    }

    [[nodiscard]] QList<support::RpcCall> calls(const char* method) const
    {
        return instrument.rpcCalls(QString::fromLatin1(method));
    }
    // Lets the instrument's answers arrive.
    void settle() { support::spinFor(100); }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeInstrument instrument{QStringLiteral("WY0001"), QStringLiteral("M9L")};
    client::AppPaths paths{services.roots()};
    client::DeviceDatabase database{paths};
    client::NetworkSettings network = services->network().get();
    client::WyDeviceRepository repository{database, api(), paths, network, services.clock};
    client::WyDeviceBloc device{QStringLiteral("WY0001"), QStringLiteral("127.0.0.1"), repository, api()};
    std::unique_ptr<client::DeviceWebsocket> live;
    QWidget window;
    QPointer<client::FactoryTab> tab;
};

}  // namespace calibration_test
