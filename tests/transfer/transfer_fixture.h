/*
 * Builds the objects an export or sync dialog needs, from the services up to the target bloc, and
 * loads three targets through them before a test starts. The constructor points the services at
 * the fake instrument, gives that its targets and then asks the bloc to load, in this order, so
 * that the request finds both the address and the data. Tests open a dialog over the window and
 * act through the helpers, which look up the toast and the pop-up afresh at each call.
 */
#pragma once

// An export or sync dialog over a shown window, for an instrument "WY0001" at
// 127.0.0.1 whose three targets the holder loaded from a FakeInstrument; the native
// library is the services' FakeNativeData.

#include "base/app_paths.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "state/target_bloc.h"
#include "state/target_repository.h"
#include "state/wy_device_bloc.h"
#include "store/device_database.h"
#include "store/m7_target_pan_tilt.h"
#include "store/wy_device_repository.h"
#include "support/await.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/device_home/transfer/transfer_targets_block.h"
#include "ui/device_home/transfer/transfer_widgets.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace transfertest {

inline client::Target target(const QString& id)
{
    return client::Target::create(QStringLiteral("t") + id, client::DisplayRect{100, 100, 200, 200}, id);
}

class TransferFixture : public testing::Test {
protected:
    TransferFixture()
    {
        services->instrument().rebase(instrument.baseUrl());
        client::Json list = client::Json::array();
        for (const char* id : {"1", "2", "3"})
            list.push_back(target(QString::fromLatin1(id)).convertToJson());
        instrument.targets = list;
        bloc.add(client::RequestTargets{});
        // EXPECT and not ASSERT, which returns from the function and cannot be used in a
        // constructor. A load that times out is therefore reported, but the test body still runs.
        EXPECT_TRUE(support::waitUntil([&] { return !bloc.state().isLoading && bloc.state().targets.size() == 3; }));
        window.resize(900, 800);
        window.show();
    }

    // The target cache is written in the background: let it end before the files go.
    void TearDown() override
    {
        // Runs while the members still exist: one pass lets waiting work start, and the one after
        // the query handles what was posted meanwhile.
        support::processEvents();
        (void)support::await(store.database(QStringLiteral("WY0001")).query(QStringLiteral("SELECT 1")));
        support::processEvents();
    }

    [[nodiscard]] QString toast() const
    {
        return support::toastText(window);
    }
    // Ask again after a pop-up opens or closes: with the calendar above a dialog this is the
    // calendar, and later the dialog again.
    [[nodiscard]] client::PopupWrap* popup() const
    {
        return support::shownPopup(window);
    }
    // Lets the stream's queued deliveries arrive.
    static void deliver() { support::processEvents(); }

    // The assertion leaves this helper only; the test goes on after a null button.
    static void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        button->click();
    }
    static void selectOnly(client::TransferTargetsBlock* block, const QStringList& ids)
    {
        // Up to two clicks reach an empty selection: from "some" the first selects all and the
        // second none, from "all" the first is enough, and from "none" neither happens. Then the
        // wanted tags are clicked in the order of ids. Tags are found by label, so an id without a
        // tag is passed over silently.
        if (block->selection().allState() != client::TargetSelection::AllState::none)
            block->allToggle()->click();
        if (block->selection().allState() != client::TargetSelection::AllState::none)
            block->allToggle()->click();
        for (const QString& id : ids)
            for (auto* tag : block->tags())
                if (tag->label() == id)
                    tag->click();
    }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeInstrument instrument{QStringLiteral("WY0001"), QStringLiteral("T8L")};
    client::AppPaths paths{services.roots()};
    client::DeviceDatabase database{paths};
    // Taken at construction; tests that change a setting go through services->network().
    client::NetworkSettings network = services->network().get();
    client::WyDeviceRepository repository{database, services->instrument(), paths, network, services.clock};
    client::WyDeviceBloc device{QStringLiteral("WY0001"), QStringLiteral("127.0.0.1"), repository,
                                services->instrument()};
    client::M7TargetPanTilt panTilt{services->instrument()};
    client::TargetRepository store{device, services->instrument(), panTilt, paths, services.clock};
    client::TargetBloc bloc{store, services->instrument(), services.clock};
    // Declared last, so it is destroyed first, with its child widgets, while the bloc and the
    // services they use are still there.
    QWidget window;
};

}  // namespace transfertest
