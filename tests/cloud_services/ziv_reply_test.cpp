/*
 * Tests the functions that turn reply bodies and loosely typed JSON values into results, with no
 * client or fake cloud involved. The first table feeds success and refusal bodies to
 * unwrapZivReply and compares either the result or the fields of the error thrown. The next tests
 * cover the readers for booleans, integers, texts and objects. The time tests run under a fixed
 * local time zone, because a time text without an offset is read as local time.
 */
#include "cloud/model/ziv_values.h"
#include "cloud/service/ziv_reply.h"

#include "support/failure_of_call.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>

namespace {

using namespace cloud;
using client::Json;

// ---- the unwrapping rule ---------------------------------------------------------

struct Refusal {
    // The expected text after trimming. It comes from msg; message steps in when msg is null, but
    // not when msg is blank, which gives the fixed text "Ziv request failed", as does a reply with
    // neither member.
    const char* message;
    // Absent when the reply has no status that reads as a number, as with "busy" or true.
    std::optional<int> status;
    const char* error;  // JSON text of the raw "code"; nullptr for none
};

struct UnwrapCase {
    const char* name;
    const char* body;    // JSON text of the reply body as the client holds it
    const char* result;  // JSON text of the result; unused for a refusal
    // When set, the call must throw with these fields; when absent, the returned value is compared
    // with result.
    std::optional<Refusal> refusal;
};

void PrintTo(const UnwrapCase& c, std::ostream* os) { *os << c.name; }

class Unwraps : public testing::TestWithParam<UnwrapCase> {};

TEST_P(Unwraps, ResultOrRefusal)
{
    const auto& c = GetParam();
    // The body column is JSON text, so a row in quotes becomes a JSON string that itself holds a
    // reply. Such a string is decoded once: one holding "[1]" gives the array, while one holding a
    // quoted "{}" gives the text {} and is not parsed again. An empty string stays as it is.
    const Json body = Json::parse(c.body);
    if (!c.refusal) {
        EXPECT_EQ(unwrapZivReply(body), Json::parse(c.result));
        return;
    }
    const auto e = support::failureOfCall<ThingsboardError>([&] { (void)unwrapZivReply(body); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message, QString::fromUtf8(c.refusal->message));
    // The error code is general for every refusal row. What the reply sent as its code travels
    // unchanged in error, be it a text, a number or an object.
    EXPECT_EQ(e->errorCode, ThingsBoardErrorCode::general);
    EXPECT_EQ(e->status, c.refusal->status);
    if (c.refusal->error)
        EXPECT_EQ(e->error, Json::parse(c.refusal->error));
    else
        EXPECT_FALSE(e->error);
}

const UnwrapCase kUnwrapCases[] = {
    {"status_0_data_null_is_none", R"({"status":0,"msg":"ok","data":null})", "null", std::nullopt},
    {"status_0_without_data_is_the_object", R"({"status":0,"msg":"ok"})", R"({"status":0,"msg":"ok"})",
     std::nullopt},
    {"plain_object_gives_its_data", R"({"data":{"a":1},"x":2})", R"({"a":1})", std::nullopt},
    {"plain_object_without_data_is_itself", R"({"a":1})", R"({"a":1})", std::nullopt},
    {"status_text_500_trimmed_msg", R"({"status":"500","msg":"  Server busy  ","data":1})", "",
     Refusal{"Server busy", 500, nullptr}},
    {"code_without_status", R"({"code":"E_DENIED","data":1})", "",
     Refusal{"Ziv request failed", std::nullopt, R"("E_DENIED")"}},
    {"code_with_status_0_is_ignored", R"({"status":0,"code":"E_DENIED","data":[1]})", "[1]", std::nullopt},
    {"code_with_unusable_status", R"({"status":"busy","code":7})", "",
     Refusal{"Ziv request failed", std::nullopt, "7"}},
    {"code_with_status_true", R"({"status":true,"code":{"k":1}})", "",
     Refusal{"Ziv request failed", std::nullopt, R"({"k":1})"}},
    {"null_code_without_status_is_success", R"({"code":null,"data":3})", "3", std::nullopt},
    {"blank_msg_does_not_look_at_message", R"({"status":1,"msg":"   ","message":"other"})", "",
     Refusal{"Ziv request failed", 1, nullptr}},
    {"null_msg_falls_back_to_message", R"({"status":-2,"msg":null,"message":" Denied "})", "",
     Refusal{"Denied", -2, nullptr}},
    {"number_msg_as_text", R"({"status":403,"msg":12})", "", Refusal{"12", 403, nullptr}},
    {"real_status_truncated_to_0", R"({"status":0.7,"data":"x"})", R"("x")", std::nullopt},
    {"real_status_truncated_to_1", R"({"status":1.2,"msg":"m"})", "", Refusal{"m", 1, nullptr}},
    {"status_with_code_keeps_both", R"({"status":409,"code":"CONFLICT","msg":"Taken"})", "",
     Refusal{"Taken", 409, R"("CONFLICT")"}},
    {"empty_text_unchanged", R"("")", R"("")", std::nullopt},
    {"array_unchanged", R"([{"status":1}])", R"([{"status":1}])", std::nullopt},
    {"number_unchanged", "5", "5", std::nullopt},
    {"null_is_none", "null", "null", std::nullopt},
    {"text_holding_a_reply", R"("{\"status\":0,\"data\":[1,2]}")", "[1,2]", std::nullopt},
    {"text_holding_a_refusal", R"("{\"status\":3,\"msg\":\"no\"}")", "", Refusal{"no", 3, nullptr}},
    {"text_holding_an_array", R"("[1]")", "[1]", std::nullopt},
    {"text_holding_a_text_is_decoded_once", R"("\"{}\"")", R"("{}")", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Bodies, Unwraps, testing::ValuesIn(kUnwrapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Unwrap, TextThatIsNoJsonFailsWithTheDecodingError)
{
    // At this level a text that does not parse raises the JSON library's error and not a
    // ThingsboardError, so a direct caller has to expect both types.
    EXPECT_THROW((void)unwrapZivReply(Json("<html>bad gateway</html>")), client::JsonError);
}

// ---- lenient value readers ----------------------------------------------------------

struct BoolCase {
    const char* value;
    std::optional<bool> expected;
};

TEST(ZivValues, TruthValues)
{
    // Numbers are true unless they are zero, so 0.5 is true and -0.0 is false. Texts are trimmed
    // and compared without regard to case. "yes", an empty text, null, arrays and objects give no
    // value instead of false, which keeps "unreadable" apart from "false".
    const BoolCase cases[] = {
        {"true", true}, {"false", false}, {"1", true}, {"0", false}, {"2", true}, {"-0.0", false}, {"0.5", true},
        {R"(" TRUE ")", true}, {R"("1")", true}, {R"("False")", false}, {R"("0")", false}, {R"("yes")", std::nullopt},
        {R"("")", std::nullopt}, {"null", std::nullopt}, {"[]", std::nullopt}, {"{}", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ziv::boolValue(Json::parse(c.value)), c.expected) << c.value;
}

struct IntCase {
    const char* value;
    std::optional<qint64> expected;
};

TEST(ZivValues, Integers)
{
    // Reals are cut toward zero, so -2.9 gives -2 and not -3. A text must hold a whole number:
    // "42" is read, "4.2" is not. 18446744073709551615 is too large for a signed 64-bit value and
    // is clamped to 9223372036854775807, while the real 1e300 gives no value.
    const IntCase cases[] = {
        {"12", 12},         {"-3", -3},         {"2.9", 2},          {"-2.9", -2},
        {R"("42")", 42},    {R"("4.2")", std::nullopt}, {R"("x")", std::nullopt}, {"true", std::nullopt},
        {"null", std::nullopt}, {"1e300", std::nullopt}, {"18446744073709551615", 9223372036854775807LL},
        {"9223372036854775807", 9223372036854775807LL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ziv::intValue(Json::parse(c.value)), c.expected) << c.value;
}

TEST(ZivValues, TextsAndObjects)
{
    // Trimming takes the outer blanks and keeps the inner one. A text of blanks gives no value,
    // and a number is turned into its text.
    EXPECT_EQ(ziv::stringValue(Json::parse(R"("  a b  ")")), QStringLiteral("a b"));
    EXPECT_EQ(ziv::stringValue(Json::parse(R"("   ")")), std::nullopt);
    EXPECT_EQ(ziv::stringValue(Json::parse("7")), QStringLiteral("7"));
    EXPECT_EQ(ziv::textValue(Json()), QString());
    // An array is replaced by an empty object, so the caller has an object to read from in both
    // cases.
    EXPECT_EQ(ziv::objectValue(Json::parse("[1]")), Json::object());
    EXPECT_EQ(ziv::objectValue(Json::parse(R"({"a":1})")), Json::parse(R"({"a":1})"));
}

// ---- times ------------------------------------------------------------------------------

// Local time fixed to UTC+8 (no daylight saving) while a test runs.
class LocalZone : public testing::Test {
protected:
    LocalZone()
    {
        // Copied into a string before setenv runs, since the pointer from getenv may no longer be
        // valid after the environment changes. In the POSIX notation used below the sign counts
        // westward, so "XST-8" lies eight hours ahead of UTC.
        if (const char* tz = std::getenv("TZ"))
            _saved = tz;
        ::setenv("TZ", "XST-8", 1);
        ::tzset();
    }
    // TZ belongs to the whole process, so it has to be put back for the tests that follow. When it
    // was not set before, it is removed, because an empty value would not mean the same. tzset
    // makes the C library take up the change.
    ~LocalZone() override
    {
        if (_saved)
            ::setenv("TZ", _saved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    // The texts passed in end in Z, so the fixed local zone has no influence on the value that
    // results are compared with.
    static qint64 utcMs(const char* text)
    {
        return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toMSecsSinceEpoch();
    }

private:
    std::optional<std::string> _saved;
};

struct IsoCase {
    const char* text;
    const char* utc;  // the same instant written in UTC; nullptr when unreadable
};

TEST_F(LocalZone, IsoDateTimes)
{
    // Without an offset, 08:30 is local time and thus 00:30 UTC, and a bare date is local
    // midnight, 16:00 UTC on the day before. An offset in the text replaces the local zone: -0130
    // turns 08:30 into 10:00 UTC. Fractions are cut to milliseconds and not rounded. The 1969 row
    // lies half a millisecond before the epoch and must give -1, not 0, so the cut goes downward
    // there. Impossible values such as 30 February or minute 61 are refused and not carried over.
    const IsoCase cases[] = {
        {"2024-03-05T08:30:00", "2024-03-05T00:30:00Z"},
        {"2024-03-05 08:30:00", "2024-03-05T00:30:00Z"},
        {"2024-03-05 08:30", "2024-03-05T00:30:00Z"},
        {"2024-03-05", "2024-03-04T16:00:00Z"},
        {"20240305T083000", "2024-03-05T00:30:00Z"},
        {"2024-03-05T08:30:00Z", "2024-03-05T08:30:00Z"},
        {"2024-03-05T08:30:00z", "2024-03-05T08:30:00Z"},
        {"2024-03-05T08:30:00+02:00", "2024-03-05T06:30:00Z"},
        {"2024-03-05T08:30:00-0130", "2024-03-05T10:00:00Z"},
        {"2024-03-05T08:30:00+05", "2024-03-05T03:30:00Z"},
        {"2024-03-05T08:30:00.25Z", "2024-03-05T08:30:00.250Z"},
        {"2024-03-05T08:30:00,5Z", "2024-03-05T08:30:00.500Z"},
        {"2024-03-05T08:30:00.999999Z", "2024-03-05T08:30:00.999Z"},
        {"1969-12-31T23:59:59.9995Z", "1969-12-31T23:59:59.999Z"},
        {"  2024-03-05T08:30:00Z  ", "2024-03-05T08:30:00Z"},
        {"2024-02-30T00:00:00", nullptr},
        {"2024-03-05T25:00:00", nullptr},
        {"2024-03-05T08:61", nullptr},
        {"5 March 2024", nullptr},
        {"2024-03-05T", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = ziv::parseIsoDateTime(QString::fromLatin1(c.text));
        // Handled before the comparison because utcMs needs a text to read.
        if (!c.utc) {
            EXPECT_FALSE(parsed) << c.text;
            continue;
        }
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->toMSecsSinceEpoch(), utcMs(c.utc)) << c.text;
    }
}

TEST_F(LocalZone, InboxTimes)
{
    // Numbers and texts of digits are taken as milliseconds since the epoch, with a fraction cut
    // off. Another text is read as a date in local time.
    EXPECT_EQ(ziv::timeValue(Json::parse("1700000000123")), 1700000000123LL);
    EXPECT_EQ(ziv::timeValue(Json::parse(R"("1700000000123")")), 1700000000123LL);
    EXPECT_EQ(ziv::timeValue(Json::parse("1700000000123.9")), 1700000000123LL);
    EXPECT_EQ(ziv::timeValue(Json::parse(R"("2024-03-05 08:30:00")")), utcMs("2024-03-05T00:30:00Z"));
    // What cannot be read gives 0 and not an absent value, so the result does not tell such input
    // from the epoch itself.
    EXPECT_EQ(ziv::timeValue(Json::parse(R"("yesterday")")), 0);
    EXPECT_EQ(ziv::timeValue(Json::parse("null")), 0);
    EXPECT_EQ(ziv::timeValue(Json::parse("true")), 0);
}

}  // namespace
