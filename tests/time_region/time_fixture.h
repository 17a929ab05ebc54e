/*
 * Drives the panel as a user would: mouse clicks and key presses go to the real widgets, and
 * results are read back from those widgets, the holder and the fake's record of calls. A test
 * calls open() first, because it stores the popup and panel that pickZone() and field() work on.
 * Changed or held replies are set on the fake before the step that asks for them. answer() keeps
 * the question's title and message, so a test can check them after the question is gone.
 */
#pragma once

// The time and region panel opened over a shown window for an instrument holder over
// the run's services, whose RPC client talks to a FakeInstrument on loopback.

#include "instrument/rpc/wy_api_client.h"
#include "support/await.h"
#include "support/device_holders.h"
#include "support/fake_instrument.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/popup_wrap.h"
#include "ui/device_home/time_region/setting_time.h"
#include "view_models/setting_time_form.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace timetest {

using client::Json;

class TimeFixture : public testing::Test {
public:
    TimeFixture()
    {
        // Points the RPC client at the fake before the panel can send its first call.
        services->instrument().rebase(instrument.baseUrl());
        window.resize(920, 800);
        window.show();
    }

    // Opens with the holder's attribute set carrying `ntpServer`, and waits for the load.
    client::SettingTime* open(std::optional<QString> ntpServer = std::nullopt, bool waitForLoad = true)
    {
        client::WyDeviceAttribute attribute;
        attribute.model = QStringLiteral("P4");
        attribute.ntpServer = std::move(ntpServer);
        holders.device.add(client::UpdateDeviceAttributes{attribute});
        // The panel is opened only once the holder's state shows the attribute, so it finds the
        // NTP server there from the start.
        EXPECT_TRUE(support::waitUntil([&] { return holders.device.state().deviceAttribute == attribute; }));
        popup = client::showSettingTime(&window, holders.device, *services);
        panel = qobject_cast<client::SettingTime*>(popup->child());
        // Passing false returns while the load is under way, for a test that holds back a reply
        // and would never get past this wait.
        if (waitForLoad) {
            EXPECT_TRUE(support::waitUntil([&] { return !panel->form().values().loading; }));
        }
        return panel;
    }

    static void tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    static void type(QLineEdit* input, const QString& text)
    {
        input->setFocus();
        input->selectAll();
        // Clears the old text as its own step, so an empty `text` leaves the field empty.
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
    }
    // Chooses a listed zone as the user does: the entry of the open menu.
    void pickZone(const QString& name)
    {
        QComboBox* menu = panel->timezoneMenu();
        const int index = menu->findText(name);
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_GE(index, 0) << name.toStdString();
        menu->showPopup();
        QAbstractItemView* list = menu->view();
        // The click needs the entry's rectangle on screen, so the list must be visible first.
        ASSERT_TRUE(support::waitUntil([&] { return list->isVisible(); }));
        const QRect entry = list->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
    }
    // The open question, answered through its buttons; false when none opened.
    bool answer(bool yes)
    {
        client::PopupWrap* question = nullptr;
        if (!support::waitUntil([&] { return (question = client::ConfirmDialog::shown(&window)) != nullptr; }))
            return false;
        // Both texts are copied before the tap, since the answer can close the question and its
        // labels with it.
        lastQuestion = question->titleLabel()->text();
        const auto* message = question->findChild<QLabel*>(QStringLiteral("confirmText"));
        lastMessage = message ? message->text() : QString();
        tap(yes ? question->confirmButton() : question->cancelButton());
        return true;
    }

    [[nodiscard]] QString toast() const { return support::toastText(window); }
    [[nodiscard]] qsizetype calls(const char* method) const
    {
        return instrument.rpcCalls(QLatin1String(method)).size();
    }
    [[nodiscard]] QString field() const { return panel->timezoneMenu()->currentText(); }
    // The QPointer turns null when the popup is destroyed, not when it is merely hidden.
    [[nodiscard]] bool isOpen() const { return !popup.isNull(); }

    // Members are destroyed from the bottom up, so the window goes before the holders, the fake
    // and the services.
    support::TestServices services;
    support::FakeInstrument instrument;
    support::DeviceHolders holders{services, QStringLiteral("WY0001")};
    QWidget window;
    QPointer<client::PopupWrap> popup;
    QPointer<client::SettingTime> panel;
    QString lastQuestion;
    QString lastMessage;
};

}  // namespace timetest
