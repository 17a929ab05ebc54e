#pragma once

// The M7 manager opened on its pan/tilt tab's behalf: every toast shown in the
// window in order, the clock moved in small steps with each angle read answered
// before the next, and the motor requests the instrument received.

#include "manager_fixture.h"

#include "ui/target_manager/m7/m7_angle_loop.h"
#include "ui/target_manager/m7/m7_ptz_tab.h"

#include <QChildEvent>
#include <QLineEdit>

namespace m7test {

// Every toast shown over `window`, oldest first, also those a newer one replaced.
class ToastLog final : public QObject {
public:
    explicit ToastLog(QWidget* window) : _window(window) { window->installEventFilter(this); }

    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A toast is half built when added; its text is there once it shows.
        if (watched == _window && event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                child->installEventFilter(this);
        } else if (event->type() == QEvent::Show) {
            if (auto* toast = qobject_cast<client::Toast*>(watched))
                texts << toast->text();
        }
        return false;
    }

private:
    QWidget* _window;
};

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
        page->chooseTab(client::m7::kPtzTab);
        support::processEvents();
    }

    void press(client::m7::PtzDirection direction) { tab->directionButton(direction)->click(); }

    // Moves the clock by `ms` in small steps; a read started on the way is answered
    // before the clock moves on.
    void tick(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += kTickMs) {
            services.clock.advance(kTickMs);
            ASSERT_TRUE(support::waitUntil([&] { return !tab || !tab->angleLoop().isReading(); }));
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

    ToastLog toasts{&window};
    QPointer<client::M7PtzTab> tab;
};

}  // namespace m7test
