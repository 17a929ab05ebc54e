// The preference editor's rules in their order, and the value's text form.

#include "base/l10n/gen/app_l10n.h"
#include "ui/pages/user_preference/preference_edit.h"

#include <gtest/gtest.h>

namespace {

using client::Json;

// The key is a QString because some rows build theirs at run time; value and error are UTF-8
// literals.
struct EditRow {
    const char* name;
    QString key;
    const char* value;
    const char* error;  // empty: accepted
};

// googletest finds this by argument type and prints the row's name in place of its raw bytes.
void PrintTo(const EditRow& row, std::ostream* os) { *os << row.name; }

// 127 units of "k" and one character outside the BMP (two units): 129 units.
QString keyOfUnits(int units)
{
    // The last character takes two UTF-16 units, so 128 units are 126 letters and that character.
    // At 129 units the key has just 128 characters: a limit counted in characters would wrongly
    // let it pass.
    QString key(units - 2, QLatin1Char('k'));
    key += QString::fromUtf8("😀");
    return key;
}

class PreferenceInput : public testing::TestWithParam<EditRow> {};

TEST_P(PreferenceInput, FirstFailingRule)
{
    // "Theme" differs from "theme" in case and is only the beginning of "Theme2", so it is
    // accepted only if keys are compared whole and by exact case.
    const QStringList listed{QStringLiteral("theme"), QStringLiteral("Theme2")};
    const auto checked =
        client::checkPreferenceEdit(GetParam().key, QString::fromUtf8(GetParam().value), listed, l10n::AppL10n::of());
    if (*GetParam().error) {
        ASSERT_TRUE(std::holds_alternative<QString>(checked));
        EXPECT_EQ(std::get<QString>(checked), QString::fromUtf8(GetParam().error));
    } else {
        // The message reads the other alternative, which is evaluated only when the assertion
        // fails and the error text is the one held.
        ASSERT_TRUE(std::holds_alternative<client::PreferenceEditResult>(checked)) << std::get<QString>(checked).toStdString();
        const auto& result = std::get<client::PreferenceEditResult>(checked);
        EXPECT_EQ(result.key, GetParam().key.trimmed());
        EXPECT_TRUE(result.value.is_object());
    }
}

// Blanks are trimmed before the other key rules: 128 units between two spaces are 130 as typed,
// yet pass, and " theme " meets the listed "theme". Values fail in two steps: "" and "{oops" do
// not parse, while 12, true and null are valid JSON but not objects. The last row breaks a key
// rule and a value rule, and the key's message wins.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PreferenceInput,
    testing::Values(EditRow{"plain", QStringLiteral("language"), R"({"code": "en"})", ""},
                    EditRow{"trimmed", QStringLiteral("  language \t"), "{}", ""},
                    EditRow{"blank key", QStringLiteral("   "), "{}", "Key is required"},
                    EditRow{"128 units", keyOfUnits(128), "{}", ""},
                    EditRow{"129 units", keyOfUnits(129), "{}", "Key cannot exceed 128 characters"},
                    EditRow{"128 units inside blanks", QStringLiteral(" ") + keyOfUnits(128) + QStringLiteral(" "),
                            "{}", ""},
                    EditRow{"listed key", QStringLiteral(" theme "), "{}", "Key already exists"},
                    EditRow{"listed only in another case", QStringLiteral("Theme"), "{}", ""},
                    EditRow{"empty value", QStringLiteral("k"), "", "Enter valid JSON"},
                    EditRow{"not JSON", QStringLiteral("k"), "{oops", "Enter valid JSON"},
                    EditRow{"array", QStringLiteral("k"), "[1]", "Value must be a JSON object"},
                    EditRow{"number", QStringLiteral("k"), "12", "Value must be a JSON object"},
                    EditRow{"text", QStringLiteral("k"), R"("dark")", "Value must be a JSON object"},
                    EditRow{"true", QStringLiteral("k"), "true", "Value must be a JSON object"},
                    EditRow{"null", QStringLiteral("k"), "null", "Value must be a JSON object"},
                    EditRow{"key before value", QStringLiteral(""), "[1]", "Key is required"}));

TEST(PreferenceValueText, IndentedByTwo)
{
    // Two spaces per level: "b" lies in an object in an array in an object, so it stands six
    // spaces in. Array items get a line each.
    EXPECT_EQ(client::formatPreferenceJson(Json::parse(R"({"a": [1, {"b": null}]})")),
              QStringLiteral("{\n  \"a\": [\n    1,\n    {\n      \"b\": null\n    }\n  ]\n}"));
    // Values that are not objects are formatted too, though the editor would refuse to save them.
    EXPECT_EQ(client::formatPreferenceJson(Json()), QStringLiteral("null"));
    EXPECT_EQ(client::formatPreferenceJson(Json("dark")), QStringLiteral("\"dark\""));
}

}  // namespace
