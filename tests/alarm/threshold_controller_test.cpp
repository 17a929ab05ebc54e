// The threshold controller: stored values to entries and back, what counts as a
// change, and the validation order.

#include "base/l10n/gen/app_l10n.h"
#include "cloud/model/kv_entry.h"
#include "support/english_texts.h"
#include "view_models/threshold/threshold_setting_controller.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using client::Json;
using client::ThresholdMetric;
using client::ThresholdSettingController;
using Level = ThresholdSettingController::Level;

// Gives each attribute the same second constructor argument, so two entries for one key differ in
// nothing but the wrapped pair and their place in the list. The test where a later entry wins
// relies on that.
std::shared_ptr<const cloud::AttributeKvEntry> entry(std::shared_ptr<const cloud::BasicKvEntry> kv)
{
    return std::make_shared<const cloud::BaseAttributeKvEntry>(std::move(kv), 1);
}

std::shared_ptr<const cloud::AttributeKvEntry> text(const char* key, const char* value)
{
    return entry(std::make_shared<const cloud::StringDataEntry>(QString::fromLatin1(key), QString::fromUtf8(value)));
}

std::shared_ptr<const cloud::AttributeKvEntry> real(const char* key, double value)
{
    return entry(std::make_shared<const cloud::DoubleDataEntry>(QString::fromLatin1(key), value));
}

std::shared_ptr<const cloud::AttributeKvEntry> integer(const char* key, qint64 value)
{
    return entry(std::make_shared<const cloud::LongDataEntry>(QString::fromLatin1(key), value));
}

// Selects no language itself: it returns whatever AppL10n::of() gives at the time of the call, so
// it must be called while English is in force.
const l10n::AppL10n& english()
{
    return l10n::AppL10n::of();
}

// dx stands before dy, and the labels differ from the codes in case. Expected messages can
// therefore show which row was reported first and that the label, not the code, was put into the
// text.
const QList<ThresholdMetric> kMetrics{{QStringLiteral("dx"), QStringLiteral("DX")},
                                      {QStringLiteral("dy"), QStringLiteral("DY")}};

TEST(ThresholdKeys, ThreePerCodeInOrderEachOnce)
{
    // dx is listed twice under different labels. Three levels for each of two distinct codes make
    // six keys, not nine, and dx keeps the place of its first appearance.
    const ThresholdSettingController controller(
        {{QStringLiteral("dx"), QStringLiteral("a")}, {QStringLiteral("dy"), QStringLiteral("b")},
         {QStringLiteral("dx"), QStringLiteral("c")}});
    EXPECT_EQ(controller.attributeKeys(),
              QStringList({QStringLiteral("dxAlertThreshold"), QStringLiteral("dxAlarmThreshold"),
                           QStringLiteral("dxActionThreshold"), QStringLiteral("dyAlertThreshold"),
                           QStringLiteral("dyAlarmThreshold"), QStringLiteral("dyActionThreshold")}));
    // Rows follow the metrics asked for, with their labels; unknown codes give none.
    const auto rows = controller.rowsForMetrics(
        {{QStringLiteral("dy"), QStringLiteral("Y")}, {QStringLiteral("zz"), QStringLiteral("Z")},
         {QStringLiteral("dx"), QStringLiteral("X")}});
    // Stops the test here on a wrong size, since the next lines index the first two rows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].label, QStringLiteral("Y"));
    EXPECT_EQ(rows[0].actionKey, QStringLiteral("dyActionThreshold"));
    EXPECT_EQ(rows[1].label, QStringLiteral("X"));
}

struct ShownRow {
    const char* name;
    std::shared_ptr<const cloud::AttributeKvEntry> stored;
    // An empty string means the field stays blank because the stored value has no finite number to
    // show.
    const char* shown;
};

class StoredValueShows : public testing::TestWithParam<ShownRow> {};

TEST_P(StoredValueShows, AsItsEntry)
{
    ThresholdSettingController controller(kMetrics);
    controller.applyAttributeEntries({GetParam().stored});
    EXPECT_EQ(controller.text(QStringLiteral("dxAlertThreshold")), QString::fromUtf8(GetParam().shown));
    // The baseline is compared by meaning, not by its stored form. A stored 12.50 is shown as 12.5
    // and a stored "abc" as a blank field, yet neither may be reported as a change, or saving an
    // untouched form would rewrite stored values.
    EXPECT_TRUE(controller.changedAttributes().empty()) << "nothing typed, nothing changed";
}

// Reals lose trailing zeros (12.0 becomes "12"), and text counts as a number once trimmed and
// parsed: " 40 " gives "40" and "1e3" gives "1000". Booleans, JSON, NaN and other text leave the
// field blank, as does an entry for some other key.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, StoredValueShows,
    testing::Values(ShownRow{"realWithTrailingZero", real("dxAlertThreshold", 12.50), "12.5"},
                    ShownRow{"wholeReal", real("dxAlertThreshold", 12.0), "12"},
                    ShownRow{"integer", integer("dxAlertThreshold", 100), "100"},
                    ShownRow{"numericText", text("dxAlertThreshold", "7.0"), "7"},
                    ShownRow{"integerText", text("dxAlertThreshold", " 40 "), "40"},
                    ShownRow{"exponentText", text("dxAlertThreshold", "1e3"), "1000"},
                    ShownRow{"otherText", text("dxAlertThreshold", "abc"), ""},
                    ShownRow{"nanText", text("dxAlertThreshold", "NaN"), ""},
                    ShownRow{"emptyText", text("dxAlertThreshold", ""), ""},
                    ShownRow{"truthValue",
                             entry(std::make_shared<const cloud::BooleanDataEntry>(QStringLiteral("dxAlertThreshold"),
                                                                                   true)),
                             ""},
                    ShownRow{"jsonObject",
                             entry(std::make_shared<const cloud::JsonDataEntry>(QStringLiteral("dxAlertThreshold"),
                                                                                QStringLiteral(R"({"v":1})"))),
                             ""},
                    ShownRow{"otherKeyOnly", real("dyAlertThreshold", 3), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThresholdEntries, AReadReplacesTypingAndALaterEntryWins)
{
    ThresholdSettingController controller(kMetrics);
    // Typed before the read, and the read below carries no entry for this key. The field must
    // still end up blank, because a read resets all fields rather than merging into them.
    controller.setText(QStringLiteral("dyAlarmThreshold"), QStringLiteral("9"));
    // Two entries for the same key: 1 is applied first and 2 after it, so the field shows "2".
    controller.applyAttributeEntries({real("dxAlarmThreshold", 1), real("dxAlarmThreshold", 2)});
    EXPECT_EQ(controller.text(QStringLiteral("dxAlarmThreshold")), QStringLiteral("2"));
    EXPECT_EQ(controller.text(QStringLiteral("dyAlarmThreshold")), QString());
}

struct ChangeRow {
    const char* name;
    const char* typed;
    // Compared as text, so the number format matters too: 6.0 and 6 would be different results.
    const char* expected;  // the changedAttributes dump
};

class TypedEntryChanges : public testing::TestWithParam<ChangeRow> {};

// Against a stored 5 in "dxAlertThreshold".
TEST_P(TypedEntryChanges, AgainstTheLastRead)
{
    ThresholdSettingController controller(kMetrics);
    // The second entry is stored text that shows as a blank field. No expected dump mentions its
    // key, so each case also checks that an unparsable stored value is left alone.
    controller.applyAttributeEntries({integer("dxAlertThreshold", 5), text("dyActionThreshold", "abc")});
    controller.setText(QStringLiteral("dxAlertThreshold"), QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(controller.changedAttributes().dump(), GetParam().expected);
}

// Numbers are compared by value: "5.0" and " 5 " equal the stored 5 and yield {}. A cleared field
// is reported as an empty string rather than left out. Input without a finite value, such as "5x",
// "NaN" or "1e999" (beyond the range of a double), is passed on as the typed text.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, TypedEntryChanges,
    testing::Values(ChangeRow{"sameNumberOtherForm", "5.0", "{}"}, ChangeRow{"blanksAround", " 5 ", "{}"},
                    ChangeRow{"cleared", "", R"({"dxAlertThreshold":""})"},
                    ChangeRow{"newNumberIsAReal", "6", R"({"dxAlertThreshold":6.0})"},
                    ChangeRow{"exponent", "1e3", R"({"dxAlertThreshold":1000.0})"},
                    ChangeRow{"textNeverEqualsANumber", "5x", R"({"dxAlertThreshold":"5x"})"},
                    ChangeRow{"nanStaysText", "NaN", R"({"dxAlertThreshold":"NaN"})"},
                    ChangeRow{"infinityStaysText", "Infinity", R"({"dxAlertThreshold":"Infinity"})"},
                    ChangeRow{"overflowStaysText", "1e999", R"({"dxAlertThreshold":"1e999"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThresholdEntries, ChangesComeInKeyOrderAndTheSnapshotStays)
{
    ThresholdSettingController controller(kMetrics);
    // No read has happened, so any filled field differs from the empty baseline. The dy field is
    // typed before the dx one, and the result must still list dx first.
    controller.setText(QStringLiteral("dyAlertThreshold"), QStringLiteral("1"));
    controller.setText(QStringLiteral("dxActionThreshold"), QStringLiteral("2"));
    // A key outside the configured metrics is ignored: it is missing from the dump below.
    controller.setText(QStringLiteral("unknownKey"), QStringLiteral("3"));
    const Json changed = controller.changedAttributes();
    EXPECT_EQ(changed.dump(), R"({"dxActionThreshold":2.0,"dyAlertThreshold":1.0})");
    // Computing the changes must not move the baseline to the typed values; otherwise the second
    // call would return an empty object.
    EXPECT_EQ(controller.changedAttributes(), changed) << "asking again changes nothing";
}

struct ValidationRow {
    const char* name;
    std::array<const char*, 3> dx;  // alert, alarm, critical
    std::array<const char*, 3> dy;
    // Also decides the expected validity: an empty text here means validate() must report a valid
    // result.
    const char* message;  // "" when valid
};

class Validation : public testing::TestWithParam<ValidationRow> {};

TEST_P(Validation, FirstFailingRowAndCheck)
{
    ThresholdSettingController controller(kMetrics);
    const auto fill = [&](const char* code, const std::array<const char*, 3>& texts) {
        // Must stay in the order of the three texts, since the loop pairs them by index. The third
        // column, called critical in the row and in the message, is Level::action in the code.
        const Level levels[] = {Level::alert, Level::alarm, Level::action};
        for (int i = 0; i < 3; ++i)
            controller.setText(ThresholdSettingController::keyOf(QString::fromLatin1(code), levels[i]),
                               QString::fromUtf8(texts[i]));
    };
    fill("dx", GetParam().dx);
    fill("dy", GetParam().dy);
    const auto result = controller.validate(kMetrics, english());
    const QString expected = QString::fromUtf8(GetParam().message);
    EXPECT_EQ(result.isValid, expected.isEmpty());
    // A result without a message and one with an empty message both pass for a valid row.
    EXPECT_EQ(result.message.value_or(QString()), expected);
}

// Blank levels are skipped, but their neighbours are still compared: 5, blank, 3 fails because 5
// is not below 3. Equal values fail as well. Within a row the number check covers all three levels
// before the order check, so "abc", 3, 2 reports the number message. The first failing metric ends
// the search: dy is reported when dx passes, and dx when both fail.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, Validation,
    testing::Values(
        ValidationRow{"increasing", {"1", "2", "3"}, {"", "", ""}, ""},
        ValidationRow{"allEmpty", {"", "", ""}, {"", "", ""}, ""},
        ValidationRow{"alertAlone", {"3", "", ""}, {"", "", ""}, ""},
        ValidationRow{"equalFails", {"2", "2", ""}, {"", "", ""}, "DX thresholds must satisfy Alert < Alarm < Critical"},
        ValidationRow{"emptyAlertThenDecreasing", {"", "3", "2"}, {"", "", ""},
                      "DX thresholds must satisfy Alert < Alarm < Critical"},
        ValidationRow{"emptyMiddleStillOrdered", {"5", "", "3"}, {"", "", ""},
                      "DX thresholds must satisfy Alert < Alarm < Critical"},
        ValidationRow{"numberBeforeOrder", {"abc", "3", "2"}, {"", "", ""}, "DX threshold must be a number"},
        ValidationRow{"criticalNotANumber", {"1", "2", "x"}, {"", "", ""}, "DX threshold must be a number"},
        ValidationRow{"exponentAndBlanks", {"1", " 7 ", "1e3"}, {"", "", ""}, ""},
        ValidationRow{"negativeAndDecimal", {"-2.5", "-1", "0.5"}, {"", "", ""}, ""},
        ValidationRow{"nan", {"NaN", "", ""}, {"", "", ""}, "DX threshold must be a number"},
        ValidationRow{"infinity", {"", "Infinity", ""}, {"", "", ""}, "DX threshold must be a number"},
        ValidationRow{"overflow", {"", "", "1e999"}, {"", "", ""}, "DX threshold must be a number"},
        ValidationRow{"secondRowFails", {"1", "2", "3"}, {"3", "1", ""},
                      "DY thresholds must satisfy Alert < Alarm < Critical"},
        ValidationRow{"firstRowFirst", {"x", "", ""}, {"y", "", ""}, "DX threshold must be a number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Validation, FollowsTheOrderOfTheMetricsGivenAndSkipsUnknownOnes)
{
    ThresholdSettingController controller(kMetrics);
    controller.setText(QStringLiteral("dxAlertThreshold"), QStringLiteral("x"));
    controller.setText(QStringLiteral("dyAlertThreshold"), QStringLiteral("y"));
    // Reverses the order of the controller's own metrics, relabels them and starts with a code it
    // does not know.
    const QList<ThresholdMetric> asked{{QStringLiteral("zz"), QStringLiteral("Z")},
                                       {QStringLiteral("dy"), QStringLiteral("Second")},
                                       {QStringLiteral("dx"), QStringLiteral("First")}};
    // Both fields are invalid. dy is reported because it is asked for first, and under the label
    // passed in, "Second", not the controller's own "DY".
    EXPECT_EQ(controller.validate(asked, english()).message, QStringLiteral("Second threshold must be a number"));
    {
        // The texts are fetched again inside this block, after the language switch. The same field
        // fails, and the label is placed inside the translated sentence.
        support::ScopedLanguage russian(l10n::Language::ru_RU);
        EXPECT_EQ(controller.validate(asked, l10n::AppL10n::of()).message,
                  QStringLiteral("Порог Second должен быть числом"));
    }
    // With nothing but an unknown code to check, the result is valid even though dx and dy still
    // hold invalid text.
    EXPECT_TRUE(controller.validate({{QStringLiteral("zz"), QStringLiteral("Z")}}, english()).isValid);
}

TEST(ThresholdEntries, SharedCodesShareOneSetOfKeys)
{
    // Two metrics with one code share their fields, so there are three keys instead of six and a
    // typed value is reported once.
    ThresholdSettingController controller(
        {{QStringLiteral("dx"), QStringLiteral("a")}, {QStringLiteral("dx"), QStringLiteral("b")}});
    EXPECT_EQ(controller.attributeKeys().size(), 3);
    controller.setText(QStringLiteral("dxAlarmThreshold"), QStringLiteral("4"));
    EXPECT_EQ(controller.changedAttributes().dump(), R"({"dxAlarmThreshold":4.0})");
}

TEST(ThresholdEntries, DisposeDropsTheFields)
{
    ThresholdSettingController controller(kMetrics);
    controller.setText(QStringLiteral("dxAlertThreshold"), QStringLiteral("1"));
    controller.dispose();
    // Reading remains possible after dispose(): the typed "1" is gone, and no change is reported
    // for it.
    EXPECT_EQ(controller.text(QStringLiteral("dxAlertThreshold")), QString());
    EXPECT_TRUE(controller.changedAttributes().empty());
}

}  // namespace
