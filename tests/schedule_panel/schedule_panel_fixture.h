#pragma once

// A schedule panel over a shown window, against a FakeInstrument at the instrument
// client's address and a FakeCloud holding the instrument's cloud device. The
// cloud login is real (logIn()); the clock is the services' fake one, pinned well
// inside 2024 so the low-power times below read as "now".

#include "cloud/thingsboard_client.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "services/tb_client_service.h"
#include "support/await.h"
#include "support/fake_cloud.h"
#include "support/fake_cloud_parts.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/device_home/schedule/measurement_schedule_form.h"
#include "ui/device_home/schedule/measurement_schedule_panel.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace schedulepaneltest {

using client::Json;

// 2024-05-01 08:30:00 UTC.
inline constexpr qint64 kNowSeconds = 1714552200;

// A plan as the instrument or the cloud copy holds it, told apart by its polling interval.
inline Json plan(int roundRobinInterval, bool enabled = true)
{
    return Json{{"enabled", enabled},
                {"windows", Json::array()},
                {"trigger", {{"type", "continuous"}, {"catchUp", true}, {"minRunSeconds", 60}}},
                {"measureMode", "RoundRobin"},
                {"roundRobinInterval", roundRobinInterval},
                {"sleep", {{"enabled", false}, {"wakeEarlySeconds", 180}, {"minSeconds", 300}, {"delaySeconds", 3}}}};
}

inline Json status(Json changes = Json::object())
{
    Json s{{"configured", true}, {"enabled", true},  {"manualPaused", false}, {"runningBySchedule", false},
           {"measuring", false}, {"timeTrusted", true}, {"timezone", "Asia/Shanghai"}};
    s.update(changes);
    return s;
}

class SchedulePanelFixture : public testing::Test {
protected:
    SchedulePanelFixture()
    {
        services.clock.setNow(kNowSeconds * 1000);
        client::NetworkSettings network = services->network().get();
        network.platformBaseUrl = cloud.baseUrl();
        services->network().set(network);
        cloudId = support::fake_cloud::idOf(cloud.putDevice(Json{{"name", "WY0001"}, {"type", "wy"}}));
        api().rebase(instrument.baseUrl());
        api().setDeviceUuid(cloudId);
        instrument.schedule = plan(7);
        instrument.scheduleStatus = status();
        window.resize(900, 900);
        window.show();
    }

    ~SchedulePanelFixture() override
    {
        cloud.http().releaseHeld();
        instrument.http().releaseHeld();
        closeAll();
        support::processEvents();
    }

    client::WyApiClient& api() { return services->instrument(); }

    void logIn()
    {
        const auto pair = cloud.issueTokens();
        support::await(services->tbClient().client().setUserFromJwtToken(pair.token, pair.refreshToken));
        ASSERT_TRUE(support::waitUntil([&] { return services->tbClient().loggedIn(); }));
    }

    // The instrument drops the connection of every schedule call: a transport failure.
    void instrumentUnreachable()
    {
        for (const char* method : {"getMeasureSchedule", "setMeasureSchedule", "clearMeasureSchedule"})
            instrument.onRpc(QString::fromLatin1(method), support::FakeResponse::drop());
    }

    [[nodiscard]] QString attributePath() const
    {
        return QStringLiteral("/api/plugins/telemetry/DEVICE/%1/values/attributes/SHARED_SCOPE").arg(cloudId);
    }
    [[nodiscard]] QString timeseriesPath() const
    {
        return QStringLiteral("/api/plugins/telemetry/DEVICE/%1/values/timeseries").arg(cloudId);
    }
    void setCloudCopy(const Json& value)
    {
        cloud.setAttribute(QStringLiteral("DEVICE"), cloudId, QStringLiteral("SHARED_SCOPE"),
                           QStringLiteral("measureSchedule"), value);
    }
    [[nodiscard]] std::optional<Json> cloudCopy() const
    {
        return cloud.attribute(QStringLiteral("DEVICE"), cloudId, QStringLiteral("SHARED_SCOPE"),
                               QStringLiteral("measureSchedule"));
    }

    // Opens a panel as the home screen does, for a model text.
    client::MeasurementSchedulePanel* open(const QString& model = QStringLiteral("T8L"))
    {
        auto* body = new client::MeasurementSchedulePanel(*services, model);
        client::showPopup(&window, new client::PopupWrap(QStringLiteral("Timed"), body, 460), true);
        panel = body;
        return body;
    }
    // Opens one and waits for its load to end.
    client::MeasurementSchedulePanel* openLoaded(const QString& model = QStringLiteral("T8L"))
    {
        open(model);
        settle();
        return panel;
    }
    // Until the panel shows its form and nothing runs.
    void settle()
    {
        ASSERT_TRUE(support::waitUntil([&] { return panel && !panel->isLoading() && !panel->isBusy(); }));
        support::spinFor(30);
    }
    // Closes every pop-up over the window and lets the closed ones go.
    void closeAll()
    {
        for (int i = 0; i < 10; ++i) {
            client::ModalOverlay* top = client::ModalOverlay::topmost(&window);
            if (!top)
                break;
            top->close();
            deleteClosed();
        }
        support::processEvents();
    }
    static void deleteClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    [[nodiscard]] QString toast() const
    {
        return support::toastText(window);
    }
    // The toast shown goes, so the next one is told apart from it.
    void dropToast()
    {
        services.clock.advance(client::kToastMs + 1);
        support::processEvents();
    }
    [[nodiscard]] int shownInterval() const
    {
        return panel->form()->values().roundRobinInterval.toInt();
    }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeInstrument instrument{QStringLiteral("WY0001"), QStringLiteral("T8L")};
    support::FakeCloud cloud{services.clock};
    QString cloudId;
    QWidget window;
    QPointer<client::MeasurementSchedulePanel> panel;
};

}  // namespace schedulepaneltest
