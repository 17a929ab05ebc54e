// The start-duration line: printed once, when the main window's first frame is on
// screen, with the process's age then.

#include "support/log_capture.h"
#include "support/await.h"
#include "ui/starter/start_duration.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/prctl.h>

namespace {

TEST(StartDuration, PrintedOnceWhenTheFirstFrameIsShownNotBefore)
{
    support::ConsoleCapture console;
    int asked = 0;
    {
        QWidget window;
        window.resize(200, 100);
        shell::StartDurationLine::watch(&window, [&] {
            ++asked;
            return qint64(321);
        });
        QCoreApplication::processEvents();
        EXPECT_EQ(asked, 0);  // hidden: no frame yet
        window.show();
        ASSERT_TRUE(support::waitUntil([&] { return asked == 1; }));
        window.hide();
        window.show();
        window.repaint();
        QCoreApplication::processEvents();
    }
    const QString printed = console.take();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(printed.count(QStringLiteral("App启动耗时:321 ms")), 1) << printed.toStdString();
}

// The command name sits in parentheses before the start field and may hold blanks
// and parentheses of its own.
TEST(StartDuration, TheProcessAgeSurvivesAnOddCommandName)
{
    char original[17] = {};
    ASSERT_EQ(::prctl(PR_GET_NAME, original), 0);
    const qint64 before = shell::processAgeMs();
    ASSERT_EQ(::prctl(PR_SET_NAME, "a) b (c) d"), 0);
    const qint64 after = shell::processAgeMs();
    ::prctl(PR_SET_NAME, original);
    ASSERT_GE(before, 0);
    EXPECT_GE(after, before);
    EXPECT_LT(after - before, 1000);
}

}  // namespace
