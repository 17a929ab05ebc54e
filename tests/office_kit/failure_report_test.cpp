// What a failure shows and logs: the toast's fixed text and the error's text form
// without a stack; the log line with the prefix, the full error and, when asked, the
// stack.

#include "base/log.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "ui/components/failure_report.h"
#include "ui/components/toast.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct TextCase {
    const char* name;
    std::string what;
    QString shown;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class FailureToastText : public ::testing::TestWithParam<TextCase> {};

TEST_P(FailureToastText, IsTheFixedTextAndTheErrorWithoutItsStack)
{
    const std::runtime_error error(GetParam().what);
    EXPECT_EQ(client::failureToastText(QStringLiteral("Failed to mark as read"), error), GetParam().shown);
}

// The text is cut where the stack begins: "Timed out\n#0 ..." leaves "Timed out". With nothing
// before the stack the colon goes too, and only the fixed text stays. "order #12 refused" is kept
// whole, as a # inside a sentence starts no stack.
INSTANTIATE_TEST_SUITE_P(
    Errors, FailureToastText,
    ::testing::Values(TextCase{"plain", "Connection refused", QStringLiteral("Failed to mark as read: Connection refused")},
                      TextCase{"withStack", "Timed out\n#0 client::call (libquorvane_app.so+0x12)\n#1 main (quorvane+0x4)",
                               QStringLiteral("Failed to mark as read: Timed out")},
                      TextCase{"stackOnly", "#0 f (a+0x1)", QStringLiteral("Failed to mark as read")},
                      TextCase{"hashInText", "order #12 refused", QStringLiteral("Failed to mark as read: order #12 refused")}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(FailureReport, ToastIsAFailureToast)
{
    support::FakeClock clock;
    QWidget window;
    window.resize(400, 300);
    const std::runtime_error error("Connection refused");
    // Clock and window are declared before the toast is made, so both are there for as long as it
    // is used.
    client::Toast* toast = client::showFailureToast(&window, QStringLiteral("Failed"), error, clock);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->kind(), client::ToastKind::failure);
    EXPECT_EQ(toast->text(), QStringLiteral("Failed: Connection refused"));
    // The kind asked for is the one reported, so the failure kind above is not simply what every
    // toast has.
    EXPECT_EQ(client::showToast(&window, QStringLiteral("mind"), clock, client::ToastKind::warning)->kind(),
              client::ToastKind::warning);
}

TEST(FailureReport, LogLineKeepsTheFullFormAndTheStackWhenAsked)
{
    // Has to exist before the first logFailure, or the lines would not be captured.
    support::LogCapture log;
    const std::runtime_error error("platform said no");
    client::logFailure(QStringLiteral("加载告警失败: "), error, client::WithStack::no);
    client::logFailure(QStringLiteral("NotificationPage._fetchPage failed, error: "), error, client::WithStack::yes);
    const QStringList lines = log.texts();
    // An ASSERT, since the indexes below need both lines to be there.
    ASSERT_EQ(lines.size(), 2) << log.joined().toStdString();
    // The prefix brings its own separator; the error follows it directly.
    EXPECT_EQ(lines[0], QStringLiteral("加载告警失败: platform said no"));
    // A runtime_error holds no stack, so the frames come from the logging side. They differ from
    // build to build, and the check therefore stops after "#0 ".
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("NotificationPage._fetchPage failed, error: platform said no\n#0 ")))
        << lines[1].toStdString();
}

}  // namespace
