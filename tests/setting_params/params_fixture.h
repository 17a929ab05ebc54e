#pragma once

// The parameter settings panel opened over a shown window as the settings tab opens
// it, for an instrument holder over the run's services whose RPC client talks to a
// FakeInstrument that records every wySetAttributes.

#include "base/config/app_config_bloc.h"
#include "instrument/rpc/wy_api_client.h"
#include "support/await.h"
#include "support/device_holders.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/device_home/frequency_input_field.h"
#include "ui/device_home/measurement/cruise_stepper.h"
#include "ui/device_home/setting_params.h"
#include "view_models/setting_params_form.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace paramstest {

using client::Json;

// What the tests start from: an instrument with a mean filter and no thermostat.
inline client::WyDeviceAttribute baseAttribute()
{
    client::WyDeviceAttribute a;
    a.model = QStringLiteral("P4");
    a.stableSample = false;
    a.wyMaxSampleFreq = 1.0;
    a.observeDisp = true;
    a.observeDispInterval = 0;
    a.filter.type = QStringLiteral("mean");
    a.filter.args = client::Args{6, 10};
    a.sigmaXDirection = false;
    a.sigmaYDirection = false;
    a.wyBrightnessThr = 225;
    a.reportEnvStatusInterval = 900;
    return a;
}

// Open: the table rows drive the panel through these helpers.
class ParamsFixture : public testing::Test {
public:
    ParamsFixture()
    {
        services->instrument().rebase(instrument.baseUrl());
        window.resize(920, 800);
        window.show();
    }

    // The reload a save posts answers in the background and writes the cache: let it
    // land before the files go.
    void TearDown() override
    {
        qsizetype seen = -1;
        while (seen != instrument.rpcCalls().size()) {
            seen = instrument.rpcCalls().size();
            support::spinFor(150);
        }
        (void)support::await(holders.database.database().query(QStringLiteral("SELECT 1")));
        support::processEvents();
    }

    client::SettingParams* open(const client::WyDeviceAttribute& attribute, bool advanced)
    {
        holders.device.add(client::UpdateDeviceAttributes{attribute});
        EXPECT_TRUE(support::waitUntil([&] { return holders.device.state().deviceAttribute == attribute; }));
        services->config().switchAdvancedMode(advanced);
        popup = client::showSettingParams(&window, holders.device, *services);
        panel = popup ? qobject_cast<client::SettingParams*>(popup->child()) : nullptr;
        instrument.clearRecords();
        return panel;
    }

    // As a user does: a tap in the middle of the control.
    static void tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    void tab(int index) { QTest::mouseClick(panel->tabs(), Qt::LeftButton, {}, panel->tabs()->tabRect(index).center()); }
    static void type(QLineEdit* input, const QString& text)
    {
        input->setFocus();
        input->selectAll();
        if (text.isEmpty())
            QTest::keyClick(input, Qt::Key_Backspace);
        else
            QTest::keyClicks(input, text);
    }
    // A number typed into a stepper and the edit finished.
    static void step(client::CruiseStepper* stepper, int value)
    {
        QSpinBox* number = stepper->number();
        number->setFocus();
        number->selectAll();
        QTest::keyClicks(number, QString::number(value));
        QTest::keyClick(number, Qt::Key_Return);
    }
    void confirm() { tap(popup->confirmButton()); }

    [[nodiscard]] bool isOpen() const { return !popup.isNull() && popup->isVisible(); }
    [[nodiscard]] QString toast() const { return support::toastText(window); }
    [[nodiscard]] qsizetype writes() const { return instrument.rpcCalls(QStringLiteral("wySetAttributes")).size(); }
    [[nodiscard]] qsizetype reloads() const { return instrument.rpcCalls(QStringLiteral("getAttribute")).size(); }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeInstrument instrument;
    support::DeviceHolders holders{services, QStringLiteral("WY0001")};
    QWidget window;
    QPointer<client::PopupWrap> popup;
    QPointer<client::SettingParams> panel;
};

}  // namespace paramstest
