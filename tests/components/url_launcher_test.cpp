// Opening an address: asked first, opened only when the launcher takes it, and a
// refusal at either step printed, never shown.

#include "services/url_launcher.h"
#include "support/fake_url_launcher.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

// The two answers the fake gives come first, then what the call must return and how many addresses
// must reach the launcher. The last two differ in openFailed: one address is handed over, yet the
// result is false.
struct LaunchRow {
    const char* name;
    bool accepts;
    bool opens;
    bool opened;
    int launches;
};

class LaunchUrl : public testing::TestWithParam<LaunchRow> {};

TEST_P(LaunchUrl, OpensOrPrintsTheRefusal)
{
    const LaunchRow& r = GetParam();
    support::FakeUrlLauncher launcher;
    launcher.accepts = r.accepts;
    launcher.opens = r.opens;
    const QUrl url(QStringLiteral("mailto:someone@example.com"));
    support::ConsoleCapture console;
    EXPECT_EQ(client::launchUrl(launcher, url), r.opened);
    const QString printed = console.take();
    // The question is put exactly once in every row, also when the answer is no.
    EXPECT_EQ(launcher.asked, QList<QUrl>{url});
    EXPECT_EQ(launcher.launched.size(), r.launches);
    if (r.opened)
        EXPECT_TRUE(printed.isEmpty()) << printed.toStdString();
    else
        EXPECT_EQ(printed, QStringLiteral("Could not launch mailto:someone@example.com\n"));
}

// The cannotLaunch row leaves opens true, so its zero launches can only come from the refused
// question. In openFailed the question passes and the opening itself fails; both rows must print
// the same message.
INSTANTIATE_TEST_SUITE_P(Answers, LaunchUrl,
                         testing::Values(LaunchRow{"opened", true, true, true, 1},
                                         LaunchRow{"cannotLaunch", false, true, false, 0},
                                         LaunchRow{"openFailed", true, false, false, 1}),
                         [](const testing::TestParamInfo<LaunchRow>& info) { return std::string(info.param.name); });

TEST(NoUrlLauncher, TakesNothing)
{
    client::NoUrlLauncher launcher;
    EXPECT_FALSE(launcher.canLaunch(QUrl(QStringLiteral("https://example.com"))));
}

}  // namespace
