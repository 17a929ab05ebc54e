/*
 * Lets a test drive a network panel with real mouse and key events and read back what reached the
 * fake instrument. The constructor points the services' RPC client at the fake, so a test sets its
 * replies first and then opens a panel, which starts the load. The open functions keep the popup
 * in a guarded pointer, and the confirm, open and closed helpers all work on that one.
 */
#pragma once

// The Ethernet and Wi-Fi panels opened over a shown window as the settings tab opens
// them, for an instrument holder over the run's services whose RPC client talks to
// a FakeInstrument.

#include "instrument/rpc/wy_api_client.h"
#include "support/await.h"
#include "support/device_holders.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/popup_wrap.h"
#include "ui/device_home/network/setting_network.h"
#include "ui/device_home/network/setting_wifi.h"
#include "view_models/setting_network_form.h"
#include "view_models/setting_wifi_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace networktest {

using client::Json;

class PanelFixture : public testing::Test {
public:
    PanelFixture()
    {
        services->instrument().rebase(instrument.baseUrl());
        window.resize(920, 800);
        window.show();
    }

    // Opened as the settings tab's rows open them; waits until the load has ended.
    client::SettingNetwork* openNetwork()
    {
        popup = client::showSettingNetwork(&window, holders.device, *services);
        auto* panel = qobject_cast<client::SettingNetwork*>(popup->child());
        // The log line is the second way out: a load that fails ends the wait too.
        EXPECT_TRUE(support::waitUntil([&] {
            return panel->form().loaded() || logs.contains(QStringLiteral("loadNetConfig error: "));
        }));
        return panel;
    }
    client::SettingWifi* openWifi()
    {
        popup = client::showSettingWifi(&window, *services);
        auto* panel = qobject_cast<client::SettingWifi*>(popup->child());
        // loading() ends on success and on failure alike, so a test of a failed load can use this
        // as well.
        EXPECT_TRUE(support::waitUntil([&] { return !panel->form().loading(); }));
        return panel;
    }

    static void tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    static void type(QLineEdit* input, const QString& text)
    {
        input->setFocus();
        // Selecting everything makes the one Backspace clear the field, so an empty text leaves it
        // empty.
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(input, text);
    }
    void confirm() { tap(popup->confirmButton()); }

    [[nodiscard]] bool isOpen() const { return !popup.isNull() && popup->isVisible(); }
    [[nodiscard]] bool waitClosed() { return support::waitUntil([&] { return popup.isNull(); }); }
    [[nodiscard]] QString toast() const { return support::toastText(window); }
    [[nodiscard]] QList<support::RpcCall> calls(const char* method) const
    {
        return instrument.rpcCalls(QLatin1String(method));
    }

    // The order matters: holders is built from services, and since members are destroyed in
    // reverse, window goes while instrument, services and logs still exist.
    support::LogCapture logs;
    support::TestServices services;
    support::FakeInstrument instrument{QStringLiteral("WY0001"), QStringLiteral("T8D")};
    support::DeviceHolders holders{services, QStringLiteral("WY0001")};
    QWidget window;
    QPointer<client::PopupWrap> popup;
};

}  // namespace networktest
