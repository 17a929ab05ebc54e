/*
 * Gives each panel test a device whose requests reach a fake instrument, and lets the test act as
 * the user. A test normally fills the device's attribute set first, opens the panel, then clicks
 * or types, and finally reads back the recorded calls, the log and the texts shown over the
 * window. The repository takes its time from the clock in the shared services, so moving that
 * clock decides when scheduled work falls due. Anything that closes a view has to settle
 * afterwards, because widgets may be deleted only on a later turn of the event loop.
 */
#pragma once

// The start panel and the stop flow over the run's services on fakes: a real
// WyDeviceBloc whose instrument is a FakeInstrument, time from the fake clock, and a
// shown window to open the pop-ups over.

#include "base/app_paths.h"
#include "instrument/rpc/wy_api_client.h"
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
#include "ui/device_home/measurement/cruise_stepper.h"
#include "ui/device_home/measurement/measure_number_input.h"
#include "ui/device_home/measurement/measurement_start_panel.h"
#include "ui/device_home/measurement/measurement_stop.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace paneltest {

using client::Json;
using client::WyDeviceStatus;

// An empty optional gives "none". The switch has no default case, so a compiler can warn when the
// enum gains a value, and "?" covers a number outside the enum.
inline const char* statusName(std::optional<WyDeviceStatus> status)
{
    if (!status)
        return "none";
    switch (*status) {
    case WyDeviceStatus::idle: return "idle";
    case WyDeviceStatus::initializing: return "initializing";
    case WyDeviceStatus::measuring: return "measuring";
    case WyDeviceStatus::testing: return "testing";
    case WyDeviceStatus::accuracyCalibration: return "accuracyCalibration";
    }
    return "?";
}

class PanelFixture : public testing::Test {
protected:
    PanelFixture()
    {
        // The members are already built when this body runs, so the instrument has its address,
        // and no test step has sent a request yet.
        api().rebase(instrument.baseUrl());
        window.resize(920, 800);
        window.show();
    }

    ~PanelFixture() override
    {
        // The pointer is null when a test has closed the panel itself. Closing happens in the
        // destructor body because the window, the device and the services are still alive here.
        if (panel)
            client::closePopup(panel);
        settle();
    }

    // Attribute caching started without waiting ends before the files go.
    void TearDown() override
    {
        support::spinFor(50);
        (void)support::await(database.database().query(QStringLiteral("SELECT 1")));
        support::processEvents();
    }

    static void settle()
    {
        support::processEvents();
        // Qt can hold back deleteLater() deletions from a plain processEvents() call, so they are
        // delivered by hand. Without this, a closed panel could still look alive to the QPointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    [[nodiscard]] client::WyApiClient& api() { return services->instrument(); }

    // The holder's attribute set: `model` in `status`, the rest as `shared` says.
    void know(const QString& model, WyDeviceStatus status = WyDeviceStatus::idle, Json shared = Json::object())
    {
        // `shared` is a copy, so the caller's object stays as it was. These three keys overwrite
        // whatever the caller put under the same names.
        shared["model"] = model.toStdString();
        shared["wyID"] = "WY0001";
        shared["wyDeviceStatus"] = status.toJson().toStdString();
        device.add(client::UpdateDeviceAttributes{client::WyDeviceAttribute::fromJson(shared)});
        settle();
    }

    client::MeasurementStartPanel* open()
    {
        panel = client::startMeasure(&window, device, *services);
        settle();
        return panel;
    }

    [[nodiscard]] client::PopupWrap* popup() const
    {
        return support::shownPopup(window);
    }
    [[nodiscard]] QString toast() const
    {
        return support::toastText(window);
    }
    [[nodiscard]] bool waitToast(const QString& text)
    {
        return support::waitUntil([&] { return toast() == text; });
    }

    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Types `text` character by character, any script (QTest's own typing knows ASCII only).
    static void type(QWidget* target, const QString& text)
    {
        // The loop runs over UTF-16 units, and each press carries its character as text with an
        // unknown key, so a field sees the text and no key code.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(target, &release);
        }
    }

    // The params of every recorded call of `method`, in order.
    [[nodiscard]] std::vector<Json> sent(const QString& method) const
    {
        std::vector<Json> out;
        for (const auto& call : instrument.rpcCalls(method))
            out.push_back(call.params);
        return out;
    }

    // The order of the members matters. Each is built from those above it, and destruction runs
    // upwards, so the device goes before the repository and the database it works on.
    support::LogCapture logs;
    support::TestServices services;
    support::FakeInstrument instrument{QStringLiteral("WY0001"), QStringLiteral("P4")};
    client::AppPaths paths{services.roots()};
    client::DeviceDatabase database{paths};
    client::NetworkSettings network = services->network().get();
    client::WyDeviceRepository repository{database, api(), paths, network, services.clock};
    client::WyDeviceBloc device{QStringLiteral("WY0001"), QStringLiteral("127.0.0.1"), repository, api()};
    QWidget window;
    // Becomes null by itself once the panel is deleted, which tests use as proof that it is gone.
    QPointer<client::MeasurementStartPanel> panel;
};

}  // namespace paneltest
