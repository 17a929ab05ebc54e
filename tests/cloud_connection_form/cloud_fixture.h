#pragma once

// The cloud connection pop-up opened over a shown window as the settings tab opens
// it, over the run's services whose RPC client talks to a FakeInstrument; the maker's
// brokers are reserved names.

#include "base/config/app_config_bloc.h"
#include "instrument/rpc/wy_api_client.h"
#include "support/await.h"
#include "support/device_holders.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/popup_wrap.h"
#include "ui/device_home/cloud_connection/cloud_connection_sections.h"
#include "ui/device_home/cloud_connection/cloud_connection_settings.h"
#include "view_models/cloud_connection_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace cloudtest {

using client::Json;

inline const char* const kNewBroker = "broker-new.invalid";
inline const char* const kOldBroker = "broker-old.invalid";

// A link as the instrument reports it, every member present.
inline Json wireLink(const char* platform, bool enabled, const char* host, const char* clientId)
{
    return {{"platform_connect", platform},
            {"enabled", enabled},
            {"host", host},
            {"port", 1883},
            {"client_id", clientId},
            {"username", "site-user"},
            {"password", "mqtt-pass"},
            {"qos", 1},
            {"keep_alive", {{"secs", 60}, {"nanos", 0}}},
            {"clean_session", true},
            {"topics",
             {{"telemetry", "t/tel"}, {"attributes", "t/attr"}, {"commands", "t/cmd"}, {"response", "t/resp"}}},
            {"tls_config", nullptr},
            {"retry_config",
             {{"max_retries", 3},
              {"initial_delay", {{"secs", 1}, {"nanos", 0}}},
              {"max_delay", {{"secs", 60}, {"nanos", 0}}},
              {"backoff_multiplier", 2.0}}},
            {"ssl_enabled", false},
            {"payload_format", "Json"},
            {"provision", nullptr}};
}

class CloudFixture : public testing::Test {
public:
    CloudFixture()
    {
        client::NetworkSettings network = services->network().get();
        network.newPlatformBrokerHost = QString::fromLatin1(kNewBroker);
        network.oldPlatformBrokerHost = QString::fromLatin1(kOldBroker);
        // A status read that never answers stays outstanding over the ticks.
        network.instrumentRequestTimeoutMs = 600000;
        services->network().set(network);
        services->instrument().rebase(instrument.baseUrl());
        instrument.cloudConfig = {{"cloud1", wireLink("StdMqtt", true, "mqtt.site.invalid", "site-1")},
                                  {"cloud2", wireLink("Tarvelin", true, kNewBroker, "tarvelin_1")}};
        window.resize(920, 1000);
        window.show();
    }

    client::CloudConnectionSettings* open(bool advanced)
    {
        services->config().switchAdvancedMode(advanced);
        popup = client::showCloudConnectionSettingPopup(&window, holders.device, *services);
        form = popup ? qobject_cast<client::CloudConnectionSettings*>(popup->child()) : nullptr;
        if (form)
            EXPECT_TRUE(support::waitUntil([&] { return !form->form().loading(); }));
        return form;
    }
    void close()
    {
        popup->closeButton()->click();
        EXPECT_TRUE(support::waitUntil([&] { return popup.isNull(); }));
    }

    // Laid out first: a card just opened has no geometry yet.
    static void tap(QWidget* widget)
    {
        support::processEvents();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    static void type(QLineEdit* input, const QString& text)
    {
        input->setFocus();
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(input, text);
    }
    static void choose(QComboBox* box, const QString& item)
    {
        const int row = box->findText(item);
        ASSERT_GE(row, 0) << item.toStdString();
        box->setCurrentIndex(row);
        Q_EMIT box->activated(row);
    }

    void pressSave() { tap(form->saveButton()); }
    [[nodiscard]] QList<support::RecordedRequest> posts()
    {
        QList<support::RecordedRequest> out;
        for (const auto& r : instrument.http().requestsTo(QStringLiteral("/api/config/cloud"))) {
            if (r.method == "POST")
                out.append(r);
        }
        return out;
    }
    [[nodiscard]] qsizetype statusReads()
    {
        return instrument.http().requestsTo(QStringLiteral("/api/cloud/status")).size();
    }
    [[nodiscard]] QString indicator() const { return form->indicator()->text(); }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeInstrument instrument{QStringLiteral("WY0001"), QStringLiteral("T8D")};
    support::DeviceHolders holders{services, QStringLiteral("WY0001")};
    QWidget window;
    QPointer<client::PopupWrap> popup;
    QPointer<client::CloudConnectionSettings> form;
};

}  // namespace cloudtest
