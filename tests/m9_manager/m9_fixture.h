#pragma once

// The M9 target manager pushed on a router in a shown window over a FakeInstrument
// playing an M9L on loopback: every toast in order, the clock moved in small steps
// with each angle read answered before the next, and the requests the instrument got.

#include "state/web_socket_bloc.h"
#include "support/target_manager_fixture.h"
#include "support/toast_log.h"
#include "ui/target_manager/m9/m9_target_manage.h"
#include "ui/target_manager/m9/m9_targets_tab.h"
#include "ui/target_manager/ptz/motor_angle_loop.h"
#include "ui/target_manager/ptz/ptz_tab.h"

#include <QLineEdit>

namespace m9test {

class M9Fixture : public support::TargetManagerFixture<client::M9TargetManage> {
protected:
    static constexpr qint64 kTickMs = 100;

    M9Fixture() : TargetManagerFixture(QStringLiteral("M9L"))
    {
        instrument.onRpc(QStringLiteral("wyGetLatestPicture"), instrument.ok());
    }

    // Opened on the model's attributes; the requests of the opening are forgotten.
    client::M9TargetManage* open()
    {
        pushScreen();
        EXPECT_TRUE(support::waitUntil([&] { return !pictureCameras().isEmpty(); }));
        settle();
        forget();
        return page;
    }

    [[nodiscard]] client::PtzTab* tab() const { return page->ptzTab(); }

    void showPtz()
    {
        page->chooseTab(client::ptz::kPtzTab);
        support::processEvents();
    }

    // Moves the clock by `ms` in small steps; a read or a heartbeat check started on
    // the way ends before the clock moves on, as on the M7 tab.
    void tick(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += kTickMs) {
            services.clock.advance(kTickMs);
            ASSERT_TRUE(support::waitUntil([&] {
                return (!page || !tab()->angleLoop().isReading()) && !set.connection()->isChecking();
            }));
        }
    }

    [[nodiscard]] bool waitToasts(qsizetype count)
    {
        return support::waitUntil([&] { return toasts.texts.size() >= count; });
    }

    // The params of each request of `method`, as sent.
    [[nodiscard]] QStringList sent(const char* method) const
    {
        QStringList out;
        for (const auto& call : instrument.rpcCalls(QString::fromLatin1(method)))
            out << QString::fromStdString(call.params.dump());
        return out;
    }

    void forget()
    {
        instrument.clearRecords();
        toasts.texts.clear();
        logs = support::LogCapture();
    }

    support::ToastLog toasts{&window};
};

}  // namespace m9test
