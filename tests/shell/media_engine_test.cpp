/*
 * Checks what a start of the media engine writes to the console. Each failure row hands
 * startMediaEngine a function that throws; the test captures the console and takes the output
 * apart into a head line with the error and the stack after it. The last test makes the start
 * without an init function of its own and expects silence.
 */
#include "support/log_capture.h"
#include "ui/starter/media_engine.h"
#include "ui/starter/stack_trace.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void failDeepInside()
{
    throw shell::TracedError("no video output");
}

// The console line: name, " 初始化失败: ", the error, a line break, then the stack.
struct FailureRow {
    const char* name;
    std::function<void()> init;
    const char* error;
    const char* frameNamed;  // a function of the App the stack must name
};

// GoogleTest finds this overload by the argument's type and shows the row's name instead of its
// raw bytes.
void PrintTo(const FailureRow& row, std::ostream* os) { *os << row.name; }

class MediaEngineFailure : public testing::TestWithParam<FailureRow> {};

TEST_P(MediaEngineFailure, PrintsTheErrorALineBreakAndTheStackAndGoesOn)
{
    support::ConsoleCapture console;
    EXPECT_NO_THROW(shell::startMediaEngine(GetParam().init));
    const QString printed = console.take();
    const QString head = QStringLiteral("libmpv 初始化失败: ") + QString::fromUtf8(GetParam().error) + QLatin1Char('\n');
    // Has to hold before going on: the cut by head.size() below yields the stack only if the head
    // matched.
    ASSERT_TRUE(printed.startsWith(head)) << printed.toStdString();
    const QString stack = printed.mid(head.size());
    EXPECT_TRUE(stack.startsWith(QStringLiteral("#0 "))) << printed.toStdString();
    EXPECT_GE(stack.count(QLatin1Char('\n')), 2) << "one frame a line";
    EXPECT_TRUE(stack.contains(QString::fromLatin1(GetParam().frameNamed))) << printed.toStdString();
    EXPECT_FALSE(stack.startsWith(QStringLiteral("#0 shell::TracedError"))) << "the stack starts where it was thrown";
}

INSTANTIATE_TEST_SUITE_P(
    Throws, MediaEngineFailure,
    testing::Values(FailureRow{"traced_at_the_throw", failDeepInside, "no video output", "shell::startMediaEngine"},
                    FailureRow{"plain_error", [] { throw std::runtime_error("libmpv missing"); }, "libmpv missing",
                               "shell::startMediaEngine"}));

TEST(MediaEngine, AWorkingStartPrintsNothing)
{
    support::ConsoleCapture console;
    shell::startMediaEngine();
    EXPECT_TRUE(console.take().isEmpty());
}

}  // namespace
