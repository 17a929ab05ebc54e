#pragma once

// The fill-light, vision sensor, watermark and battery panels opened over a shown
// window as their openers open them, for the real instrument holder over the run's
// services, whose RPC client talks to a FakeInstrument that records every request.

#include "base/config/app_config_bloc.h"
#include "instrument/rpc/wy_api_client.h"
#include "support/await.h"
#include "support/device_holders.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/popup_wrap.h"
#include "ui/device_home/measurement/cruise_stepper.h"
#include "ui/device_home/panels/panel_parts.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace panelstest {

using client::Json;
using Attribute = client::WyDeviceAttribute;
// Changes the attribute set the holder starts with; none: the holder has no set.
using Given = std::optional<std::function<void(Attribute&)>>;

class PanelFixture : public testing::Test {
public:
    PanelFixture()
    {
        services->instrument().rebase(instrument.baseUrl());
        window.resize(920, 800);
        window.show();
    }

    // A save's reload answers in the background and writes the cache: let it land
    // before the files go.
    void TearDown() override
    {
        qsizetype seen = -1;
        while (seen != instrument.rpcCalls().size()) {
            seen = instrument.rpcCalls().size();
            support::spinFor(100);
        }
        (void)support::await(holders.database.database().query(QStringLiteral("SELECT 1")));
        support::processEvents();
    }

    void hold(const Given& given)
    {
        if (!given)
            return;
        Attribute attribute;
        attribute.model = QStringLiteral("P4");
        (*given)(attribute);
        holders.device.add(client::UpdateDeviceAttributes{attribute});
        ASSERT_TRUE(support::waitUntil([&] { return holders.device.state().deviceAttribute == attribute; }));
    }

    // Counts its calls and notes whether the panel had closed by then.
    client::AfterSave afterSave()
    {
        return [this] {
            ++callbacks;
            closedAtCallback = !isOpen();
        };
    }

    template <typename Panel>
    Panel* opened(client::PopupWrap* shown)
    {
        popup = shown;
        return shown ? qobject_cast<Panel*>(shown->child()) : nullptr;
    }

    static void tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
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
    // Every RPC the instrument received, as "method params".
    [[nodiscard]] QStringList requests() const
    {
        QStringList out;
        for (const auto& call : instrument.rpcCalls())
            out << call.method + QLatin1Char(' ') + QString::fromStdString(call.params.dump());
        return out;
    }
    // Until the instrument has received `count` requests and a little after, so one
    // too many shows.
    [[nodiscard]] bool settled(qsizetype count)
    {
        const bool reached = support::waitUntil([&] { return instrument.rpcCalls().size() >= count; });
        support::spinFor(50);
        return reached;
    }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeInstrument instrument;
    support::DeviceHolders holders{services, QStringLiteral("WY0001")};
    QWidget window;
    QPointer<client::PopupWrap> popup;
    int callbacks = 0;
    bool closedAtCallback = false;
};

}  // namespace panelstest
