// The development runner's "--open <screen> [inputs]", read from the program's options.

#include "ui/starter/open_option.h"

#include <gtest/gtest.h>

namespace {

struct OpenCase {
    const char* name;
    QStringList arguments;
    // Empty both when --open was not given and when it was refused; `refused` below tells the two
    // apart.
    std::optional<QString> screen;
    client::Json inputs;
    bool refused;
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenOption : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenOption, IsReadAsGiven)
{
    QString refused;
    const auto open = shell::parseOpenOption(GetParam().arguments, &refused);
    EXPECT_EQ(open.has_value(), GetParam().screen.has_value());
    // If only one side has a value, the check above has already failed; this keeps the comparison
    // from reading an empty optional.
    if (open && GetParam().screen) {
        EXPECT_EQ(open->name, *GetParam().screen);
        EXPECT_EQ(open->inputs, GetParam().inputs);
    }
    // A reason is written only when the option is wrong; a start without --open leaves it empty.
    EXPECT_EQ(!refused.isEmpty(), GetParam().refused);
}

// Stands first in each list, as the program name does in QCoreApplication::arguments().
const QString kProgram = QStringLiteral("quorvane");

// Inputs left out mean an empty object. "[1]" parses but is not an object, and "{" does not parse;
// both refuse the whole option, so no screen comes back even though a name was given.
INSTANTIATE_TEST_SUITE_P(
    Arguments, OpenOption,
    ::testing::Values(
        OpenCase{"none", {kProgram}, std::nullopt, client::Json::object(), false},
        OpenCase{"nameOnly", {kProgram, QStringLiteral("--open"), QStringLiteral("notification")},
                 QStringLiteral("notification"), client::Json::object(), false},
        OpenCase{"withInputs",
                 {kProgram, QStringLiteral("--open"), QStringLiteral("alarm_center"), QStringLiteral(R"({"assetId": "a1"})")},
                 QStringLiteral("alarm_center"), client::Json::parse(R"({"assetId": "a1"})"), false},
        OpenCase{"noName", {kProgram, QStringLiteral("--open")}, std::nullopt, client::Json::object(), true},
        OpenCase{"inputsNotAnObject",
                 {kProgram, QStringLiteral("--open"), QStringLiteral("x"), QStringLiteral("[1]")}, std::nullopt,
                 client::Json::object(), true},
        OpenCase{"inputsNotJson", {kProgram, QStringLiteral("--open"), QStringLiteral("x"), QStringLiteral("{")},
                 std::nullopt, client::Json::object(), true}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

}  // namespace
