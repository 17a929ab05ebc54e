#include "client/common/json.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using client::Json;
using client::JsonError;
namespace json = client::json;

struct ReadCase {
    const char* name;
    const char* body;
    std::function<void(const Json&)> read;
    const char* error;  // nullptr: must succeed
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class JsonReadTable : public testing::TestWithParam<ReadCase> {};

TEST_P(JsonReadTable, GivesValueOrUniformError)
{
    const auto& c = GetParam();
    const Json body = Json::parse(c.body);
    if (!c.error) {
        EXPECT_NO_THROW(c.read(body));
        return;
    }
    try {
        c.read(body);
        FAIL() << "expected: " << c.error;
    } catch (const JsonError& e) {
        EXPECT_STREQ(e.what(), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readers, JsonReadTable,
    testing::Values(
        ReadCase{"missing", R"({})", [](const Json& j) { (void)json::read<QString>(j, "name"); },
                 "missing key \"name\""},
        ReadCase{"null", R"({"name":null})", [](const Json& j) { (void)json::read<QString>(j, "name"); },
                 "key \"name\" is null"},
        ReadCase{"stringGotInteger", R"({"name":5})", [](const Json& j) { (void)json::read<QString>(j, "name"); },
                 "key \"name\": expected string, got integer"},
        ReadCase{"integerGotOnePointZero", R"({"n":1.0})", [](const Json& j) { (void)json::read<int>(j, "n"); },
                 "key \"n\": expected integer, got 1.0"},
        ReadCase{"integerGotString", R"({"n":"1"})", [](const Json& j) { (void)json::read<qint64>(j, "n"); },
                 "key \"n\": expected integer, got string"},
        ReadCase{"intOutOfRange", R"({"n":4294967296})", [](const Json& j) { (void)json::read<int>(j, "n"); },
                 "key \"n\": integer out of range, got 4294967296"},
        ReadCase{"realTakesInteger", R"({"x":3})", [](const Json& j) { EXPECT_EQ(json::read<double>(j, "x"), 3.0); },
                 nullptr},
        ReadCase{"boolGotInteger", R"({"b":1})", [](const Json& j) { (void)json::read<bool>(j, "b"); },
                 "key \"b\": expected boolean, got integer"},
        ReadCase{"optAbsent", R"({})", [](const Json& j) { EXPECT_FALSE(json::readOpt<QString>(j, "s")); }, nullptr},
        ReadCase{"optNull", R"({"s":null})", [](const Json& j) { EXPECT_FALSE(json::readOpt<QString>(j, "s")); },
                 nullptr},
        ReadCase{"optWrongKindStillFails", R"({"s":[]})", [](const Json& j) { (void)json::readOpt<QString>(j, "s"); },
                 "key \"s\": expected string, got array"},
        ReadCase{"orFallbackOnNull", R"({"n":null})", [](const Json& j) { EXPECT_EQ(json::readOr<int>(j, "n", 7), 7); },
                 nullptr},
        ReadCase{"truncatedTowardZero", R"({"n":-2.9})",
                 [](const Json& j) { EXPECT_EQ(json::readTruncatedOpt(j, "n"), -2); }, nullptr},
        ReadCase{"truncatedRefusesText", R"({"n":"2"})", [](const Json& j) { (void)json::readTruncatedOpt(j, "n"); },
                 "key \"n\": expected number, got string"},
        ReadCase{"expectObject", R"([1])", [](const Json& j) { (void)json::expectObject(j, "reply"); },
                 "reply: expected object, got array"},
        ReadCase{"readOnNonObjectIsMissing", R"(3)", [](const Json& j) { (void)json::read<int>(j, "a"); },
                 "missing key \"a\""}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(JsonText, DumpKeepsKeyOrderAndNumberKinds)
{
    const QByteArray text = R"({"z":1,"a":1.0,"m":{"y":true,"b":null}})";
    EXPECT_EQ(json::dump(json::parse(text)), text);
}

TEST(JsonText, NotJsonFailsWithReadableError)
{
    EXPECT_THROW((void)json::parse("<html>"), JsonError);
    EXPECT_FALSE(json::tryParse("{\"a\":"));
    EXPECT_TRUE(json::tryParse("[]"));
}

TEST(JsonText, Utf8RoundTrip)
{
    const Json j = json::parse(QByteArray(R"({"name":"位移监测 Мост"})"));
    EXPECT_EQ(json::read<QString>(j, "name"), QStringLiteral("位移监测 Мост"));
}

}  // namespace
