/*
 * Sets up what the fusion tests share: services whose platform address points at a FakeCloud
 * filled with devices and target lists, a router window and recorded dialogs. The constructor
 * stores the address before it logs in with tokens the fake issued, so a test body starts signed
 * in. A test then usually saves the instrument's row, opens the editor with open() or
 * openWithSlave(), drives it through pick(), choosePair() and typeInto(), and reads the result
 * from the model, the widgets or the recorded requests. Loading is asynchronous, so
 * devicesLoaded() or targetsLoaded() has to come before anything that depends on the offered rows.
 */
#pragma once

// The fusion editor pushed on a router in a shown window, over the run's services
// with the real cloud login state signed in to a FakeCloud holding 120 devices of
// mixed types (every sixth "t8l", "wy" and others model keys), the current
// instrument's cloud device (type "wy") and three target lists in the three forms of
// "targets". The instrument's saved row names its cloud device; dialogs are recorded.

#include "base/async.h"
#include "cloud/thingsboard_client.h"
#include "services/tb_client_service.h"
#include "support/await.h"
#include "support/device_holders.h"
#include "support/fake_cloud.h"
#include "support/log_capture.h"
#include "support/recording_dialogs.h"
#include "support/router_window.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/toast.h"
#include "ui/pages/fusion/fusion_save_page.h"
#include "ui/shell/router.h"
#include "view_models/fusion/fusion_save_model.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace fusiontest {

inline const QString kDeviceId = QStringLiteral("WY0001");
inline const QString kCurrentCloudId = QStringLiteral("c-current");

// "d-000" … "d-119", named "Dev 000" …, every even one "dev" in lower case.
inline QString deviceId(int n)
{
    // Padded with zeros to three digits: 7 gives "d-007".
    return QStringLiteral("d-%1").arg(n, 3, 10, QLatin1Char('0'));
}
inline QString deviceName(int n)
{
    // The case of the prefix follows parity: 3 gives "Dev 003", 4 gives "dev 004".
    return QStringLiteral("%1 %2").arg(n % 2 ? QStringLiteral("Dev") : QStringLiteral("dev")).arg(n, 3, 10, QLatin1Char('0'));
}
inline const char* deviceType(int n)
{
    static const char* const types[] = {"M7", "t8l", "T8L", "wy", "N5", "P4-MAX"};
    // The type repeats every six devices, so 0 and 6 are both "M7"; n must not be negative.
    return types[n % 6];
}
// 120 devices are 20 rounds of the six types, and 20 times 4 is 80; a change to the loop in the
// constructor or to the type table changes this number too.
inline constexpr int kOfferedCloudDevices = 80;  // the four of six with a model key

class FusionFixture : public testing::Test {
protected:
    FusionFixture()
    {
        // Set before the first use of the services below.
        services.cloudLogin = true;
        client::NetworkSettings network = services->network().get();
        network.platformBaseUrl = cloud.baseUrl();
        services->network().set(network);
        for (int n = 0; n < 120; ++n) {
            client::Json device{{"name", client::str(deviceName(n))}, {"type", deviceType(n)}};
            device["id"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), deviceId(n));
            cloud.putDevice(device);
        }
        client::Json current{{"name", "  Pier instrument "}, {"type", "wy"}};
        current["id"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), kCurrentCloudId);
        cloud.putDevice(current);
        // The three forms: an array, the JSON text of one, an object holding one.
        setTargets(deviceId(0), client::Json::parse(R"([
            {"targetId": "A1", "actualMeasureDistance": 3, "heightDiff": 0.5},
            {"targetId": "A2", "actualMeasureDistance": "6"}, {"targetId": "A0", "actualMeasureDistance": 0}])"));
        // This builds a JSON string from the text, where parse() above and below builds the array
        // or object itself.
        setTargets(deviceId(2), client::Json(R"([{"id": 7, "actualMeasureDistance": 4, "heightDiff": -0.25},
            {"targetId": "B2", "actualMeasureDistance": 5}])"));
        setTargets(kCurrentCloudId, client::Json::parse(R"({"targets": [
            {"targetId": "C1", "actualMeasureDistance": 2.5, "heightDiff": 1}]})"));
        client::installDialogs(&stage.window, &dialogs);
        const auto pair = cloud.issueTokens();
        (void)support::await(services->tbClient().loginFromToken(pair.token, pair.refreshToken));
    }

    ~FusionFixture() override
    {
        // The page holds references to the services and holders, so it goes first, then the
        // router; the events and the repository read then run while the members still exist. A
        // page already deleted leaves the QPointer null, and deleting null does nothing.
        delete page.data();
        stage.router.reset();
        support::processEvents();
        (void)support::await(services->deviceRepository().listSavedDevices());
        support::processEvents();
    }

    void setTargets(const QString& id, client::Json value)
    {
        cloud.setAttribute(QStringLiteral("DEVICE"), id, QStringLiteral("SERVER_SCOPE"), QStringLiteral("targets"),
                           std::move(value));
    }

    // Without an argument the row names the current cloud device; nullopt stores a row with no
    // cloud device. The await means the row is there when this returns.
    void saveRow(std::optional<QString> entityUuid = kCurrentCloudId)
    {
        support::await(services->deviceRepository().saveDevice(kDeviceId, std::move(entityUuid), QStringLiteral("pier"),
                                                                true, true));
    }

    // Pushes the editor; `closedWith` gets what it pops with.
    client::FusionSavePage* open(std::optional<client::FusionSaveInitialData> initialData = std::nullopt)
    {
        page = new client::FusionSavePage(*services, holders.device, std::move(initialData));
        // A fresh holder for each call, so an editor opened earlier keeps writing to its own; it
        // stays empty until the page pops.
        pushed = std::make_shared<std::optional<QVariant>>();
        auto result = pushed;
        // The lambda captures nothing and takes its values as parameters, because parameters are
        // copied into the coroutine's frame while captures would die with the temporary lambda at
        // the end of this statement.
        client::launch([](shell::Router& router, QWidget* shown,
                          std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<> {
            *out = co_await router.pushPage(shown);
        }(*stage.router, page, result),
                       QStringLiteral("push"));
        return page;
    }

    [[nodiscard]] client::FusionSaveModel& model() { return page->model(); }

    [[nodiscard]] bool devicesLoaded()
    {
        // An empty option list counts as not loaded, so a load that offers no device ends in false
        // once the wait runs out.
        return support::waitUntil([&] {
            return page && !model().loadingDevices() && !model().loadingTargets() && !model().deviceOptions().isEmpty();
        });
    }
    [[nodiscard]] bool targetsLoaded()
    {
        // True at once when no load is running, so call it after the step that starts one.
        return support::waitUntil([&] { return page && !model().loadingTargets(); });
    }

    template <typename W = QWidget>
    [[nodiscard]] W* find(const char* name) const
    {
        return page ? page->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    }
    template <typename W = QWidget>
    [[nodiscard]] QList<W*> all(const char* name) const
    {
        return page ? page->findChildren<W*>(QString::fromLatin1(name)) : QList<W*>();
    }
    [[nodiscard]] QString hint() const
    {
        // Empty both when the label is missing and when it has no text.
        auto* text = find<QLabel>("targetsHintText");
        return text ? text->text() : QString();
    }

    [[nodiscard]] int rowOf(const QString& id)
    {
        const auto& options = model().deviceOptions();
        for (int row = 0; row < options.size(); ++row) {
            if (options.at(row).id == id)
                return row;
        }
        // Not offered, for instance a device whose type was filtered out.
        return -1;
    }

    // The editor open over the stored row, device `n` the slave and its targets read.
    void openWithSlave(int n)
    {
        saveRow();
        open();
        // A failed ASSERT leaves only this helper; the calling test goes on unless it checks for
        // the failure itself.
        ASSERT_TRUE(devicesLoaded());
        // The row can be looked up only now, since the options are filled by the load.
        pick("slaveDevice", rowOf(deviceId(n)));
        ASSERT_TRUE(targetsLoaded());
    }

    // Taps a selector, the recorded picker answering `row`.
    void pick(const char* selector, int row)
    {
        // Set before the click, because the picker takes its answer from here; it stays set for
        // later pickers.
        dialogs.rowAnswer = row;
        auto* button = find<QPushButton>(selector);
        ASSERT_NE(button, nullptr) << selector;
        ASSERT_TRUE(button->isEnabled()) << selector;
        button->click();
        support::processEvents();
    }

    // The slave device, then one pair of the offered targets by id.
    void choosePair(const QString& masterTarget, const QString& slaveTarget)
    {
        // Works on the slave already picked, as openWithSlave() leaves it. Rows are positions in
        // the offered ids, so an id that is not offered gives -1.
        pick("pendingMaster", static_cast<int>(model().offeredTargetIds(true).indexOf(masterTarget)));
        pick("pendingSlave", static_cast<int>(model().offeredTargetIds(false).indexOf(slaveTarget)));
        auto* add = find<QPushButton>("addPair");
        ASSERT_NE(add, nullptr);
        add->click();
        support::processEvents();
    }

    void typeInto(const char* name, const QString& text, int index = 0)
    {
        const auto inputs = all<QLineEdit>(name);
        // Several inputs can share a name; index chooses among them, and one out of range fails
        // here before at() is reached.
        ASSERT_GT(inputs.size(), index) << name;
        QLineEdit* input = inputs.at(index);
        input->selectAll();
        input->del();
        input->insert(text);
    }

    [[nodiscard]] QString toast() const { return support::toastText(stage.window); }

    [[nodiscard]] QList<support::RecordedRequest> requests(const QByteArray& method, const QString& path) const
    {
        QList<support::RecordedRequest> out;
        for (const auto& request : cloud.http().requests()) {
            // The path is matched whole and without its query, which is kept apart in the request.
            if (request.method == method && request.path == path)
                out << request;
        }
        return out;
    }

    support::LogCapture logs;
    // The order of these members matters: cloud and stage take the clock from services and holders
    // takes services itself, so services must be built before them and is destroyed after them.
    support::TestServices services;
    support::FakeCloud cloud{services.clock};
    support::RouterWindow stage{services.clock, QSize(900, 800)};
    support::RecordingDialogs dialogs;
    support::DeviceHolders holders{services, kDeviceId};
    // Turns null by itself when the page is deleted, which the helpers above test for.
    QPointer<client::FusionSavePage> page;
    std::shared_ptr<std::optional<QVariant>> pushed;
};

}  // namespace fusiontest
