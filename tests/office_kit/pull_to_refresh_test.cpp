// Pull-to-refresh on the desktop: the button, F5 and a wheel pull at the top start one
// refresh at a time; the indicator stays until the refresh ends.

#include "support/fake_clock.h"
#include "ui/components/pull_to_refresh.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <coroutine>
#include <functional>

namespace {

// A refresh that lasts until the test ends it.
struct HeldRefresh {
    int started = 0;
    // The suspended run, or an empty handle when no refresh is held.
    std::coroutine_handle<> waiting;

    struct Awaiter {
        HeldRefresh* held;
        // Never ready, so each run suspends and stays open until end() resumes it.
        [[nodiscard]] bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> handle) { held->waiting = handle; }
        void await_resume() const {}
    };
    QCoro::Task<> run()
    {
        // Counted before the suspension, so a test sees the start as soon as the refresh has been
        // called.
        ++started;
        Awaiter until{this};
        co_await until;
    }
    void end()
    {
        // The handle is cleared before the resume, so a second end() does nothing, and a run
        // started by the resumed code can store its own handle without losing it.
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

// The members are public because the table's lambdas reach them through a PullToRefreshTest
// reference, which protected access would not allow from the derived test class.
class PullToRefreshTest : public testing::Test {
public:
    PullToRefreshTest()
    {
        window.resize(300, 300);
        list = new QListWidget(&window);
        list->resize(300, 250);
        for (int i = 0; i < 50; ++i)
            list->addItem(QString::number(i));
        button = new QToolButton(&window);
        pull = new client::PullToRefresh(list, [this] { return held.run(); }, &clock);
        pull->bindShortcut(&window);
        pull->bindButton(button);
        window.show();
        // A window shortcut such as F5 fires only in the active window.
        window.activateWindow();
        QCoreApplication::processEvents();
    }
    // Lets a refresh still held run to its end while the list, the button and the window exist;
    // the members are destroyed only after this body.
    ~PullToRefreshTest() override { held.end(); }

    [[nodiscard]] QWidget* indicator() const { return list->findChild<QWidget*>(QStringLiteral("refreshIndicator")); }
    void wheelUp(int notches)
    {
        for (int i = 0; i < notches; ++i) {
            // Qt counts wheel angles in eighths of a degree, so 120 is one notch of 15 degrees,
            // and a positive value turns away from the user. The event goes straight to the
            // viewport and is handled before sendEvent returns.
            QWheelEvent event(QPointF(10, 10), list->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(list->viewport(), &event);
        }
    }

    support::FakeClock clock;
    HeldRefresh held;
    QWidget window;
    QListWidget* list;
    QToolButton* button;
    client::PullToRefresh* pull;
};

// The three cases share one fixture, so the count of starts must rise by exactly one per case,
// which also shows that a finished refresh leaves the next one free to start.
TEST_F(PullToRefreshTest, EachWayInStartsOneRefreshUntilItEnds)
{
    struct Row {
        const char* name;
        std::function<void(PullToRefreshTest&)> start;
    };
    const Row table[] = {
        {"button", [](PullToRefreshTest& t) { QTest::mouseClick(t.button, Qt::LeftButton); }},
        {"f5", [](PullToRefreshTest& t) { QTest::keyClick(&t.window, Qt::Key_F5); }},
        {"wheelAtTop", [](PullToRefreshTest& t) { t.wheelUp(3); }},
    };
    int runs = 0;
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        row.start(*this);
        ++runs;
        EXPECT_EQ(held.started, runs);
        EXPECT_TRUE(pull->isRefreshing());
        EXPECT_TRUE(indicator()->isVisible());
        EXPECT_FALSE(button->isEnabled());
        // The same input again, then a direct trigger, both while the first refresh is held;
        // neither may raise the count.
        row.start(*this);
        pull->trigger();
        EXPECT_EQ(held.started, runs) << "one refresh at a time";
        held.end();
        EXPECT_FALSE(pull->isRefreshing());
        EXPECT_FALSE(indicator()->isVisible()) << "closes without a word";
        EXPECT_TRUE(button->isEnabled());
    }
}

TEST_F(PullToRefreshTest, WheelBelowTheTopRefreshesNothing)
{
    // Far from the top, a turn upwards is plain scrolling. The bar is put back at its end before
    // the last notch, so the list never comes near the first row.
    list->scrollToBottom();
    wheelUp(2);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    wheelUp(1);
    EXPECT_EQ(held.started, 0);
}

}  // namespace
