#pragma once

// The firmware page pushed on a router in a shown window, over the run's services
// with the real cloud login state signed in to a FakeCloud holding the instrument's
// cloud device (with fields this client does not model) and packages of its
// profile, and a FakeInstrument the RPC client points at for the restart. The saved
// row names the cloud device unless a test saves another; dialogs are recorded, and
// so is every notice the page turns into a toast.

#include "base/async.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/tb_client_service.h"
#include "support/await.h"
#include "support/device_holders.h"
#include "support/fake_cloud.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/recording_dialogs.h"
#include "support/router_window.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/pages/ota/ota_update_page.h"
#include "ui/shell/router.h"
#include "view_models/ota/ota_update_model.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace otatest {

inline const QString kDeviceId = QStringLiteral("WY0001");
inline const QString kCloudId = QStringLiteral("c-ota");
inline const QString kProfileId = QStringLiteral("p-ota");
inline const QString kDevicePath = QStringLiteral("/api/device/") + kCloudId;
inline const QString kPackagesPath = QStringLiteral("/api/otaPackages/") + kProfileId + QStringLiteral("/FIRMWARE");

class OtaFixture : public testing::Test {
protected:
    OtaFixture()
    {
        // Before anything builds the services.
        services.cloudLogin = true;
        holders = std::make_unique<support::DeviceHolders>(services, kDeviceId);
        client::NetworkSettings network = services->network().get();
        network.platformBaseUrl = cloud.baseUrl();
        // The socket is pinged every cloud time-out: far apart, so a test that jumps
        // the clock by minutes does not outrun a ping's answer.
        network.cloudRequestTimeoutMs = 4 * 60 * 60 * 1000;
        services->network().set(network);
        cloud.putDevice(cloudDevice());
        client::installDialogs(&stage.window, &dialogs);
        services->instrument().rebase(instrument.baseUrl());
    }

    ~OtaFixture() override
    {
        delete page.data();
        stage.router.reset();
        support::processEvents();
        (void)support::await(services->deviceRepository().listSavedDevices());
        support::processEvents();
    }

    // The device as the platform keeps it, with what PlatformDevice does not model.
    [[nodiscard]] static client::Json cloudDevice()
    {
        return client::Json::parse(R"({
            "id": {"entityType": "DEVICE", "id": "c-ota"},
            "createdTime": 1690000000000,
            "tenantId": {"entityType": "TENANT", "id": "t-1"},
            "customerId": {"entityType": "CUSTOMER", "id": "u-1"},
            "ownerId": {"entityType": "CUSTOMER", "id": "u-1"},
            "name": "WY0001", "type": "wy", "label": "Pier",
            "deviceProfileId": {"entityType": "DEVICE_PROFILE", "id": "p-ota"},
            "firmwareId": null, "softwareId": null,
            "version": 7,
            "deviceData": {"configuration": {"type": "DEFAULT"}, "transportConfiguration": {"type": "DEFAULT"}},
            "additionalInfo": {"gateway": false, "description": "pier 3"},
            "externalId": null,
            "groups": ["g-1"]})");
    }

    // A package of the device's profile.
    client::Json putPackage(const QString& id, const QString& title, const QString& version, qint64 createdTime,
                            std::optional<QString> checksum = std::nullopt)
    {
        client::Json package{{"title", client::str(title)}, {"version", client::str(version)}, {"type", "FIRMWARE"},
                             {"createdTime", createdTime}};
        package["id"] = support::FakeCloud::entityId(QStringLiteral("OTA_PACKAGE"), id);
        package["deviceProfileId"] = support::FakeCloud::entityId(QStringLiteral("DEVICE_PROFILE"), kProfileId);
        if (checksum) {
            package["checksumAlgorithm"] = "SHA256";
            package["checksum"] = client::str(*checksum);
        }
        return cloud.putOtaPackage(package);
    }

    void saveRow(std::optional<QString> entityUuid = kCloudId)
    {
        support::await(services->deviceRepository().saveDevice(kDeviceId, std::move(entityUuid), QStringLiteral("pier"),
                                                                true, true));
    }

    void logIn()
    {
        const auto pair = cloud.issueTokens();
        (void)support::await(services->tbClient().loginFromToken(pair.token, pair.refreshToken));
    }

    // The instrument's name and firmware version, as its holder has them.
    void setAttributes(const QString& name, const QString& version)
    {
        client::WyDeviceAttribute attribute;
        attribute.wyID = kDeviceId;
        attribute.deviceName = name;
        attribute.currentFwVersion = version;
        holders->device.add(client::UpdateDeviceAttributes{attribute});
    }

    client::OtaUpdatePage* open()
    {
        page = new client::OtaUpdatePage(*services, holders->device);
        QObject::connect(&page->model(), &client::OtaUpdateModel::notice, page,
                         [this](const client::OtaNotice& notice) { notices << notice; });
        client::launch(stage.router->pushPage(page), QStringLiteral("push"));
        return page;
    }

    // Logged in, the row saved, the page open and done loading.
    [[nodiscard]] bool openLoaded()
    {
        logIn();
        saveRow();
        open();
        return loaded();
    }

    [[nodiscard]] bool loaded()
    {
        return support::waitUntil([&] { return page && !model().loading(); });
    }
    [[nodiscard]] bool subscribed()
    {
        return support::waitUntil([&] { return cloud.ws().subscriptions().size() == 1; });
    }

    void closePage()
    {
        stage.router->popPage(page);
        services.clock.advance(shell::Router::kTransitionMs + 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(page.isNull());
    }

    [[nodiscard]] client::OtaUpdateModel& model() { return page->model(); }

    // One subscription update with `data` ({key: [[ts, text]]}) to the page's subscription.
    void pushUpdate(client::Json data, int errorCode = 0, client::Json errorMsg = nullptr)
    {
        ASSERT_EQ(cloud.ws().subscriptions().size(), 1);
        client::Json frame{{"subscriptionId", cloud.ws().subscriptions().first().cmdId}, {"errorCode", errorCode}};
        frame["errorMsg"] = std::move(errorMsg);
        frame["data"] = std::move(data);
        cloud.ws().push(frame);
    }
    // A "fw_state" report; `ts` defaults to a moment after the page opened.
    void pushState(const QString& state, std::optional<qint64> ts = std::nullopt)
    {
        cloud.ws().pushTelemetry(QStringLiteral("DEVICE"), kCloudId, QStringLiteral("fw_state"),
                                 ts.value_or(services.clock.nowMs() + 1), client::str(state));
    }
    void pushProgress(const client::Json& value)
    {
        cloud.ws().pushTelemetry(QStringLiteral("DEVICE"), kCloudId, QStringLiteral("fwDownloadProgress"),
                                 services.clock.nowMs() + 1, value);
    }
    // Until the page has applied the frames pushed so far.
    [[nodiscard]] bool until(std::function<bool()> condition) { return support::waitUntil(std::move(condition)); }

    template <typename W = QWidget>
    [[nodiscard]] W* find(const char* name) const
    {
        return page ? page->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    }
    [[nodiscard]] QString text(const char* label) const
    {
        auto* shown = find<QLabel>(label);
        return shown ? shown->text() : QString();
    }
    [[nodiscard]] QString lastNotice() const { return notices.isEmpty() ? QString() : notices.last().text; }

    // Requests to exactly (method, path).
    [[nodiscard]] QList<support::RecordedRequest> requests(const QByteArray& method, const QString& path) const
    {
        QList<support::RecordedRequest> out;
        for (const auto& request : cloud.http().requests()) {
            if (request.method == method && request.path == path)
                out << request;
        }
        return out;
    }
    // Requests for the device's record, its profile's packages or the telemetry socket.
    [[nodiscard]] int otaRequests() const
    {
        int count = 0;
        for (const auto& request : cloud.http().requests()) {
            if (request.path.startsWith(QLatin1String("/api/device")) || request.path.startsWith(QLatin1String("/api/otaPackages"))
                || request.path.startsWith(QLatin1String("/api/ws")))
                ++count;
        }
        return count;
    }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeCloud cloud{services.clock};
    support::FakeInstrument instrument{kDeviceId};
    support::RouterWindow stage{services.clock, QSize(900, 800)};
    support::RecordingDialogs dialogs;
    std::unique_ptr<support::DeviceHolders> holders;
    QPointer<client::OtaUpdatePage> page;
    QList<client::OtaNotice> notices;
};

}  // namespace otatest
