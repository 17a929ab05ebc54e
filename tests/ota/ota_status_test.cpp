// How the firmware page reads the instrument's reports: the download percent, the
// state's share of the bar and its text, and the answer to the restart.

#include "base/l10n/app_l10n_scope.h"
#include "base/json.h"
#include "view_models/ota/ota_status.h"

#include <gtest/gtest.h>

namespace otatest {
namespace {

using client::Json;

// Feeds tables of raw report values to free functions in client and compares the plain results.
// Three suites pair a case struct with one TEST_P body and a table of rows, so a further case is
// normally just a further row. Single tests cover what fits no table: translated texts, reply
// bodies that are no objects, and the restart request. The tables expect English texts, so
// whatever switches the language has to switch it back.
struct ProgressCase {
    const char* name;
    // nullopt stands for no value at all and QString() for an empty one; both have to read as 0.
    std::optional<QString> text;
    int progress;
};

class DownloadProgress : public testing::TestWithParam<ProgressCase> {};

TEST_P(DownloadProgress, IsAWholeNumberClampedToAHundred)
{
    EXPECT_EQ(client::readDownloadProgress(GetParam().text), GetParam().progress);
}

// The text must be a whole number in full: "45.5" gives 0, not 45, while the spaces around " 7 "
// are ignored. Only then is the range applied, so 150 becomes 100 and -5 becomes 0. The names
// become part of the test names, so they must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Rows, DownloadProgress,
    testing::Values(ProgressCase{"plain", QStringLiteral("45"), 45}, ProgressCase{"over", QStringLiteral("150"), 100},
                    ProgressCase{"negative", QStringLiteral("-5"), 0}, ProgressCase{"fraction", QStringLiteral("45.5"), 0},
                    ProgressCase{"padded", QStringLiteral(" 7 "), 7}, ProgressCase{"word", QStringLiteral("half"), 0},
                    ProgressCase{"empty", QString(), 0}, ProgressCase{"absent", std::nullopt, 0},
                    ProgressCase{"hundred", QStringLiteral("100"), 100}),
    [](const auto& info) { return std::string(info.param.name); });

struct StateCase {
    const char* state;
    // 100 does not mean success: FAILED and unknown states fill the bar too, and only the empty
    // state gives 0.
    int percent;
    const char* text;
    // True from QUEUED to UPDATING; false for the empty state, both final states and unknown ones
    // such as the lower-case "queued".
    bool running;
};

class StateRows : public testing::TestWithParam<StateCase> {};

TEST_P(StateRows, GiveTheBarAndTheText)
{
    const QString state = QString::fromUtf8(GetParam().state);
    EXPECT_EQ(client::otaProgressPercent(state), GetParam().percent);
    EXPECT_EQ(client::otaStatusText(state), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(client::isOtaRunning(state), GetParam().running);
}

// VERIFIED comes before DOWNLOADED, each with its own text.
INSTANTIATE_TEST_SUITE_P(Rows, StateRows,
                         testing::Values(StateCase{"", 0, "None", false}, StateCase{"QUEUED", 10, "Queued", true},
                                         StateCase{"INITIATED", 20, "Initiated", true},
                                         StateCase{"DOWNLOADING", 30, "Device downloading firmware", true},
                                         StateCase{"VERIFIED", 40, "Download complete", true},
                                         StateCase{"DOWNLOADED", 50, "Device verification complete", true},
                                         StateCase{"UPDATING", 60, "Updating", true},
                                         StateCase{"UPDATED", 100, "Update complete", false},
                                         StateCase{"FAILED", 100, "Update failed", false},
                                         StateCase{"queued", 100, "None", false},
                                         StateCase{"REBOOTING", 100, "None", false}));

TEST(StateTexts, FollowTheLanguage)
{
    l10n::activateLanguage(l10n::Language::zh_CN);
    EXPECT_EQ(client::otaStatusText(QStringLiteral("VERIFIED")), QStringLiteral("下载完成"));
    EXPECT_EQ(client::otaStatusText(QStringLiteral("DOWNLOADED")), QStringLiteral("设备校验完成"));
    l10n::activateLanguage(l10n::Language::zh_HK);
    EXPECT_EQ(client::otaStatusText(QStringLiteral("DOWNLOADING")), QStringLiteral("設備下載韌體中"));
    l10n::activateLanguage(l10n::Language::ru_RU);
    // An unknown state falls back to the text for "None", and that fallback has to be translated
    // as well.
    EXPECT_EQ(client::otaStatusText(QStringLiteral("anything")), QStringLiteral("Нет"));
    // The chosen language outlasts this test and other tests expect English. The checks above are
    // EXPECT, which do not return on a mismatch, so this line is reached even when one fails.
    l10n::activateLanguage(l10n::Language::en_US);
}

struct ReplyCase {
    const char* name;
    const char* body;
    bool accepted;
    // An accepted reply shows its own msg, with the number 5 turned into "5"; an absent, null or
    // empty msg gives the default text. A refusal shows the fixed failure text whatever msg holds.
    const char* message;
};

class RestartReplyRules : public testing::TestWithParam<ReplyCase> {};

// The codes are 0 and 200, each as number or text. Text is compared untrimmed, so " 200" is
// refused, unlike the padded download percent.
TEST_P(RestartReplyRules, AcceptOnlyTheFourSuccessCodes)
{
    const client::RestartAnswer answer = client::judgeRestartReply(Json::parse(GetParam().body));
    EXPECT_EQ(answer.accepted, GetParam().accepted);
    EXPECT_EQ(answer.message, QString::fromUtf8(GetParam().message));
}

// This reply's own rule: "success" beside another code is a refusal.
INSTANTIATE_TEST_SUITE_P(
    Rows, RestartReplyRules,
    testing::Values(ReplyCase{"zero", R"({"code": 0})", true, "Restart command sent"},
                    ReplyCase{"zeroText", R"({"code": "0", "msg": ""})", true, "Restart command sent"},
                    ReplyCase{"twoHundred", R"({"code": 200, "msg": "rebooting"})", true, "rebooting"},
                    ReplyCase{"twoHundredText", R"({"code": "200", "msg": "ok"})", true, "ok"},
                    ReplyCase{"numberMsg", R"({"code": 0, "msg": 5})", true, "5"},
                    ReplyCase{"nullMsg", R"({"code": 200, "msg": null})", true, "Restart command sent"},
                    ReplyCase{"serverError", R"({"code": 500})", false, "Failed to send command"},
                    ReplyCase{"successWord", R"({"code": 1, "msg": "success"})", false, "Failed to send command"},
                    ReplyCase{"paddedText", R"({"code": " 200"})", false, "Failed to send command"},
                    ReplyCase{"truth", R"({"code": true})", false, "Failed to send command"},
                    ReplyCase{"noCode", R"({"msg": "ok"})", false, "Failed to send command"}),
    [](const auto& info) { return std::string(info.param.name); });

// Plain TEST registers under RestartReplyRules, while the rows above run as
// Rows/RestartReplyRules, so sharing the name causes no clash.
TEST(RestartReplyRules, ABodyThatIsNoObjectFails)
{
    // All four are valid JSON, so it is the shape that is rejected, not the syntax. Even 200, a
    // success code inside an object, throws when it stands alone.
    for (const char* body : {"[1]", "\"ok\"", "null", "200"})
        EXPECT_THROW((void)client::judgeRestartReply(Json::parse(body)), client::JsonError) << body;
}

TEST(RestartRequest, AsksForTenSecondsDownWithinFiveSeconds)
{
    // Whole documents are compared, so an extra or absent member fails as well. The units differ:
    // wyRebootDuration is in seconds, timeout in milliseconds.
    EXPECT_EQ(client::restartRequest(),
              Json::parse(R"({"method": "wyReboot", "params": {"wyRebootDuration": 10}, "timeout": 5000,
                              "persistent": false})"));
}

}  // namespace
}  // namespace otatest
