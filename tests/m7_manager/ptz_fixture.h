#pragma once

// The M7 manager opened on its pan/tilt tab's behalf: every toast shown in the
// window in order, the clock moved in small steps with each angle read answered
// before the next, and the motor requests the instrument received.

#include "manager_fixture.h"

#include "state/web_socket_bloc.h"
#include "support/toast_log.h"
#include "ui/target_manager/ptz/motor_angle_loop.h"
#include "ui/target_manager/ptz/ptz_tab.h"

#include <QLineEdit>

namespace m7test {

class PtzFixture : public ManagerFixture {
protected:
    static constexpr qint64 kTickMs = 100;

    void SetUp() override
    {
        open();
        tab = page->ptzTab();
        forget();
    }

    void showPtz()
    {
        page->chooseTab(client::ptz::kPtzTab);
        support::processEvents();
    }

    void press(client::ptz::PtzDirection direction) { tab->directionButton(direction)->click(); }

    // Moves the clock by `ms` in small steps; a read or a heartbeat check started on
    // the way ends before the clock moves on: else the check's probe times out on the
    // fake clock while its answer is still on its way, and the instrument seems gone.
    void tick(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += kTickMs) {
            services.clock.advance(kTickMs);
            ASSERT_TRUE(support::waitUntil([&] {
                return (!tab || !tab->angleLoop().isReading()) && !set.connection()->isChecking();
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
    QPointer<client::PtzTab> tab;
};

}  // namespace m7test
