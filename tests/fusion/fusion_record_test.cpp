// The fusion record and the editor's rules that need no screen: the JSON of the
// relation's additionalInfo, the number texts, the target options of an instrument's
// "targets" attribute and the form checks down to the relation they save.

#include "model/fusion_additional_info.h"
#include "view_models/fusion/fusion_form.h"

#include <QHash>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using client::DeviceTargetOption;
using client::FusionAdditionalInfo;
using client::FusionAdditionalInfoPair;
using client::FusionSaveInitialData;
using client::FusionSaveInitialPair;
using client::Json;

// Leaves out the angle, clockwise, the coefficients and the three flags, so that a test sees what
// the reader fills in or sets the one it needs.
Json pairJson()
{
    return Json::parse(R"({"targetKey": "A1", "primaryXField": "A1.dx", "primaryYField": "A1.dy",
        "peerXField": "B7.dx", "peerYField": "B7.dy", "c1_t_d": 3, "c1_t_h": 0.5, "c2_t_d": 4, "c2_t_h": -1.25})");
}

// The window of 1500 differs from the reader's default of 3000, so a window lost on the way would
// show.
Json recordWith(Json pair)
{
    Json record = Json::parse(R"({"c1_c2_d": 5, "c1_c2_h": 0.2, "allowAggWindow": 1500})");
    record["pairs"] = Json::array({std::move(pair)});
    return record;
}

TEST(FusionRecord, ReadsWithDefaultsAndWritesInTableOrder)
{
    Json record = Json::parse(R"({"c1_c2_d": 5, "c1_c2_h": 0})");
    record["pairs"] = Json::array({pairJson()});
    const FusionAdditionalInfo info = FusionAdditionalInfo::fromJson(record);
    EXPECT_EQ(info.allowAggWindow, 3000);
    ASSERT_EQ(info.pairs.size(), 1);
    const FusionAdditionalInfoPair& pair = info.pairs.first();
    EXPECT_EQ(pair.rotationAxisXAngle, 0);
    EXPECT_TRUE(pair.clockwise);
    // An absent flag reads as unset, which is not the same as false: unset writes no key, false
    // writes one.
    EXPECT_FALSE(pair.invertXDirection.has_value());
    EXPECT_TRUE(pair.dm3dCoff.isEmpty());

    const Json written = info.toJson();
    // Keys are gathered in iteration order and compared as lists, because comparing values would
    // not pin the order. c1_c2_d before allowAggWindow is not alphabetical, so the Json type has
    // to keep keys as they were inserted.
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"c1_c2_d", "c1_c2_h", "allowAggWindow", "pairs"}));
    std::vector<std::string> pairKeys;
    for (auto it = written["pairs"][0].begin(); it != written["pairs"][0].end(); ++it)
        pairKeys.push_back(it.key());
    EXPECT_EQ(pairKeys, (std::vector<std::string>{"targetKey", "primaryXField", "primaryYField", "peerXField",
                                                  "peerYField", "rotationAxisXAngle", "clockwise", "dm_3d_coff",
                                                  "c1_t_d", "c1_t_h", "c2_t_d", "c2_t_h"}));
    EXPECT_EQ(written["pairs"][0]["dm_3d_coff"], Json::array());
    EXPECT_EQ(written["pairs"][0]["rotationAxisXAngle"], 0);
    EXPECT_EQ(written["pairs"][0]["clockwise"], true);
    EXPECT_EQ(written["allowAggWindow"], 3000);
}

TEST(FusionRecord, FlagsAndCoefficientsGoBackAsRead)
{
    Json pair = pairJson();
    pair["invertXDirection"] = false;
    pair["switch3DXY"] = true;
    // The tiny 1e-9 and the last digit of 7.000000000000001 would be lost by rounding or by a
    // short text form in between.
    pair["dm_3d_coff"] = Json::parse("[0.125, -3, 1e-9, 0, 0, 7.000000000000001]");
    pair["rotationAxisXAngle"] = 12.5;
    pair["clockwise"] = false;
    const Json record = recordWith(pair);
    const Json again = FusionAdditionalInfo::fromJson(record).toJson();
    EXPECT_EQ(again["pairs"][0]["invertXDirection"], false);
    EXPECT_FALSE(again["pairs"][0].contains("invertYDirection"));
    EXPECT_EQ(again["pairs"][0]["switch3DXY"], true);
    const Json& coefficients = again["pairs"][0]["dm_3d_coff"];
    ASSERT_EQ(coefficients.size(), 6U);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(coefficients[i].get<double>(), pair["dm_3d_coff"][i].get<double>()) << i;
    EXPECT_EQ(FusionAdditionalInfo::fromJson(again), FusionAdditionalInfo::fromJson(record));
}

// One change that must make a good record unreadable. A null in json removes the key; other values
// replace it. inPair sends the change to the first pair instead of the record itself.
struct Broken {
    const char* name;
    const char* json;  // merged over a good record
    bool inPair;
};

class FusionRecordRefuses : public testing::TestWithParam<Broken> {};

TEST_P(FusionRecordRefuses, Throws)
{
    Json record = recordWith(pairJson());
    // Both branches are lvalues, so target refers into record itself and the changes below reach
    // what is read; a copy would leave the record good and the test would fail.
    Json& target = GetParam().inPair ? record["pairs"][0] : record;
    const Json patch = Json::parse(GetParam().json);
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.value().is_null())
            target.erase(it.key());
        else
            target[it.key()] = it.value();
    }
    EXPECT_THROW((void)FusionAdditionalInfo::fromJson(record), client::JsonError);
}

// A record is broken in one place per row, so a throw can be traced to one rule. Types are taken
// strictly: the text "5" is no number, the number 1 is no bool, and one text among the
// coefficients refuses the record. Row names become part of the test name, so they must be unique
// and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Rows, FusionRecordRefuses,
    testing::Values(Broken{"noDistance", R"({"c1_c2_d": null})", false},
                    Broken{"textDistance", R"({"c1_c2_d": "5"})", false},
                    Broken{"noHeight", R"({"c1_c2_h": null})", false},
                    Broken{"textWindow", R"({"allowAggWindow": "3000"})", false},
                    Broken{"pairsObject", R"({"pairs": {}})", false},
                    Broken{"noTargetKey", R"({"targetKey": null})", true},
                    Broken{"noPeerY", R"({"peerYField": null})", true},
                    Broken{"noSlaveDistance", R"({"c2_t_d": null})", true},
                    Broken{"textAngle", R"({"rotationAxisXAngle": "12"})", true},
                    Broken{"textCoefficient", R"({"dm_3d_coff": [1, "2"]})", true},
                    Broken{"numberClockwise", R"({"clockwise": 1})", true},
                    Broken{"textFlag", R"({"invertYDirection": "true"})", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FusionRecord, WindowFractionIsCutTowardZero)
{
    Json record = recordWith(pairJson());
    // Rounding would give 3000, which is also the default, so 2999 shows both that the value was
    // read and that the fraction was cut.
    record["allowAggWindow"] = 2999.9;
    EXPECT_EQ(FusionAdditionalInfo::fromJson(record).allowAggWindow, 2999);
}

TEST(FusionRecord, EqualValuesHashAlike)
{
    const FusionAdditionalInfo a = FusionAdditionalInfo::fromJson(recordWith(pairJson()));
    Json other = pairJson();
    other["c1_t_d"] = 3.0;  // the same number as 3
    other["dm_3d_coff"] = Json::array();
    const FusionAdditionalInfo b = FusionAdditionalInfo::fromJson(recordWith(other));
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    FusionAdditionalInfo c = b;
    // False against unset has to count as a difference. Unequal hashes are not required of a hash
    // in general, but are expected for these two values.
    c.pairs[0].invertXDirection = false;
    EXPECT_NE(a, c);
    EXPECT_NE(qHash(a), qHash(c));
}

TEST(FusionRecord, EditedFusionBecomesRecord)
{
    struct Row {
        double edited;
        double written;
    };
    // The angle is cut to a whole number when the record is made: 359.9 gives 359 and 0.99 gives
    // 0. A full 360 stays 360 and is not turned into 0.
    for (const Row row : {Row{359.9, 359}, Row{360, 360}, Row{0.99, 0}, Row{12.5, 12}}) {
        FusionSaveInitialPair pair;
        pair.masterTargetId = QStringLiteral("cam.1");
        // The leading blank must come out unchanged in peerXField and peerYField: ids are not
        // trimmed at this step, and the dot in cam.1 is not treated as a separator.
        pair.slaveTargetId = QStringLiteral(" B2");
        pair.rotationAxisXAngle = row.edited;
        pair.invertYDirection = true;
        FusionSaveInitialData data;
        data.pairs = {pair};
        const FusionAdditionalInfoPair written = client::toAdditionalInfo(data).pairs.first();
        EXPECT_EQ(written.rotationAxisXAngle, row.written) << row.edited;
        EXPECT_EQ(written.targetKey, QStringLiteral("cam.1"));
        EXPECT_EQ(written.primaryXField, QStringLiteral("cam.1.dx"));
        EXPECT_EQ(written.primaryYField, QStringLiteral("cam.1.dy"));
        EXPECT_EQ(written.peerXField, QStringLiteral(" B2.dx"));
        EXPECT_EQ(written.peerYField, QStringLiteral(" B2.dy"));
        EXPECT_EQ(written.invertYDirection, std::optional<bool>(true));
        EXPECT_FALSE(written.switch3DXY.has_value());
    }
}

TEST(FusionRecord, CalibrationAndCopy)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        QList<double> coefficients;
        bool calibrated;
    };
    // Calibrated means six coefficients with at least one that is not zero. Five filled values or
    // seven zeros do not count, 0.01 in the last place is enough, and a NaN counts because it does
    // not compare equal to zero.
    for (const Row& row : {Row{{}, false}, Row{{1, 2, 3, 4, 5}, false}, Row{{0, 0, 0, 0, 0, 0}, false},
                           Row{{0, 0, 0, 0, 0, 0.01}, true}, Row{{0, 0, 0, 0, 0, 0, 0}, false},
                           Row{{0, 0, 0, nan, 0, 0}, true}}) {
        FusionSaveInitialPair pair;
        pair.dm3dCoff = row.coefficients;
        EXPECT_EQ(pair.isCalibrated(), row.calibrated) << row.coefficients.size();
    }
    FusionSaveInitialPair pair;
    pair.masterTargetId = QStringLiteral("A");
    pair.c2TH = 4;
    const FusionSaveInitialPair turned = pair.copyWith(90.0);
    EXPECT_EQ(turned.rotationAxisXAngle, 90);
    EXPECT_TRUE(turned.clockwise);
    EXPECT_EQ(turned.c2TH, 4);
    EXPECT_EQ(turned.masterTargetId, QStringLiteral("A"));
    EXPECT_FALSE(pair.copyWith(std::nullopt, false).clockwise);
}

TEST(FusionRecord, InitialDataCarriesThroughItsJsonForm)
{
    FusionSaveInitialPair pair;
    pair.masterTargetId = QStringLiteral("A");
    pair.slaveTargetId = QStringLiteral("B");
    pair.c1TD = 3.25;
    pair.dm3dCoff = {0.1, 0, 0, 0, 0, 2};
    pair.switch3DXY = false;
    // Braces fill the members in declared order: master, slave, distance, height, window, pairs.
    // switch3DXY is false while the other two flags are unset, and the comparison is with the
    // whole value.
    FusionSaveInitialData data{QStringLiteral("m"), QStringLiteral("s"), 5.5, -1, 1500, {pair}};
    EXPECT_EQ(FusionSaveInitialData::fromJson(data.toJson()), data);
}

TEST(FusionFormat, FormatNumber)
{
    struct Row {
        double value;
        const char* text;
    };
    // A value within a small distance of a whole number prints without decimals, others with
    // three. The limit lies between these rows: 3.999999 is 0.000001 off and gives "4", 3.9999 is
    // 0.0001 off and rounds to "4.000". A tiny negative gives "0" with no minus sign.
    for (const Row row : {Row{2, "2"}, Row{2.5, "2.500"}, Row{3.9999, "4.000"}, Row{3.999999, "4"},
                          Row{12.000001, "12"}, Row{0.1234, "0.123"}, Row{-0.000001, "0"}, Row{-2.5, "-2.500"},
                          Row{1.5, "1.500"}, Row{-7, "-7"}}) {
        EXPECT_EQ(client::formatNumber(row.value), QString::fromUtf8(row.text)) << row.value;
    }
}

struct TargetsRow {
    const char* name;
    const char* json;
    const char* expected;  // "id:distance:height" joined by " "
};

QString describe(const QList<DeviceTargetOption>& options)
{
    QStringList parts;
    for (const auto& o : options)
        parts << QStringLiteral("%1:%2:%3").arg(o.targetId).arg(o.distance).arg(o.heightDiff);
    return parts.join(QLatin1Char(' '));
}

class FusionTargets : public testing::TestWithParam<TargetsRow> {};

TEST_P(FusionTargets, Options)
{
    EXPECT_EQ(describe(client::targetOptionsFrom(Json::parse(GetParam().json))),
              QString::fromUtf8(GetParam().expected));
}

// What the rows fix: targetId goes before id, but a null one gives way to it; a numeric id becomes
// text; ids and number texts are trimmed. A missing height is 0. An entry falls out when its id is
// empty or absent, its distance is not a finite number above zero (true does not count as 1), or
// its height is not finite. Of two entries with one id the later stays, so A ends with 9. Sorting
// goes by code unit: capitals before small letters, and B10 before B2.
INSTANTIATE_TEST_SUITE_P(
    Rows, FusionTargets,
    testing::Values(
        TargetsRow{"array", R"([{"targetId": "B2", "actualMeasureDistance": 4, "heightDiff": 1}])", "B2:4:1"},
        TargetsRow{"object", R"({"targets": [{"targetId": "B2", "actualMeasureDistance": 4, "heightDiff": 1}]})",
                   "B2:4:1"},
        TargetsRow{"objectWithoutTargets", R"({"other": []})", ""},
        TargetsRow{"notAList", R"(12)", ""},
        TargetsRow{"numericId", R"([{"id": 7, "actualMeasureDistance": 2}])", "7:2:0"},
        TargetsRow{"nullTargetIdFallsBack", R"([{"targetId": null, "id": "X", "actualMeasureDistance": 2}])", "X:2:0"},
        TargetsRow{"trimmedIdAndTexts",
                   R"([{"targetId": " T1 ", "actualMeasureDistance": " 12.5 ", "heightDiff": "-0.5"}])",
                   "T1:12.5:-0.5"},
        TargetsRow{"dropped",
                   R"([{"targetId": "z", "actualMeasureDistance": 0}, {"targetId": "n", "actualMeasureDistance": -1},
                       {"targetId": "m"}, {"targetId": "t", "actualMeasureDistance": "far"},
                       {"targetId": "", "actualMeasureDistance": 3}, {"actualMeasureDistance": 3}, "text", 5,
                       {"targetId": "ok", "actualMeasureDistance": true}])",
                   ""},
        TargetsRow{"notFinite",
                   R"([{"targetId": "a", "actualMeasureDistance": "inf"}, {"targetId": "b", "actualMeasureDistance": "nan"},
                       {"targetId": "c", "actualMeasureDistance": 2, "heightDiff": "-inf"},
                       {"targetId": "d", "actualMeasureDistance": "1e999"}])",
                   ""},
        TargetsRow{"laterDuplicateWins",
                   R"([{"targetId": "A", "actualMeasureDistance": 1}, {"id": "A", "actualMeasureDistance": 9}])",
                   "A:9:0"},
        TargetsRow{"codeUnitOrder",
                   R"([{"id": "b", "actualMeasureDistance": 1}, {"id": "B2", "actualMeasureDistance": 1},
                       {"id": "B10", "actualMeasureDistance": 1}, {"id": "a", "actualMeasureDistance": 1}])",
                   "B10:1:0 B2:1:0 a:1:0 b:1:0"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the form checks --------------------------------------------------------------

FusionSaveInitialPair formPair(const char* master, const char* slave, double a, double b)
{
    // a and b are the distances from the master and the slave device to the shared target; with
    // the device distance they make the triangle that the form checks. The fixed heights come back
    // in SavedRelationBody.
    FusionSaveInitialPair pair;
    pair.masterTargetId = QString::fromUtf8(master);
    pair.slaveTargetId = QString::fromUtf8(slave);
    pair.c1TD = a;
    pair.c1TH = 0.5;
    pair.c2TD = b;
    pair.c2TH = -0.25;
    return pair;
}

client::FusionFormInput goodForm()
{
    client::FusionFormInput input;
    input.masterDeviceId = QStringLiteral("m-1");
    input.slaveDeviceId = QStringLiteral("s-1");
    // Distances 3 and 4 with a device distance of 5 form a triangle, so this form passes and a row
    // needs to spoil one thing.
    input.pairs = {formPair("A", "B", 3, 4)};
    input.distanceText = QStringLiteral("5");
    input.heightText = QStringLiteral("0");
    input.windowText = QStringLiteral("3000");
    // Angles are kept as typed text under master id, two colons and slave id; without an entry the
    // form says the angle is no number.
    input.rotationTexts[QStringLiteral("A::B")] = QStringLiteral("0");
    return input;
}

struct FormRow {
    const char* name;
    std::function<void(client::FusionFormInput&)> change;
    const char* message;  // empty: passes
};

class FusionForm : public testing::TestWithParam<FormRow> {};

TEST_P(FusionForm, FirstFailureOrPass)
{
    client::FusionFormInput input = goodForm();
    GetParam().change(input);
    const auto result = client::validateFusionForm(input);
    const QString expected = QString::fromUtf8(GetParam().message);
    // std::get for the message runs when the expectation fails, and then the text is what the
    // result holds. The other branch puts an empty text in place of passed data, so a form that
    // should have failed shows as a mismatch instead of throwing.
    if (expected.isEmpty())
        EXPECT_TRUE(std::holds_alternative<FusionSaveInitialData>(result)) << std::get<QString>(result).toStdString();
    else
        EXPECT_EQ(std::holds_alternative<QString>(result) ? std::get<QString>(result) : QString(), expected);
}

void setText(QString client::FusionFormInput::*field, const char* text, client::FusionFormInput& input)
{
    input.*field = QString::fromUtf8(text);
}

auto distance(const char* text)
{
    // Captures the pointer and not the characters, which is enough for string literals since they
    // live as long as the program. The same holds for the builders below.
    return [text](client::FusionFormInput& in) { setText(&client::FusionFormInput::distanceText, text, in); };
}
auto height(const char* text)
{
    return [text](client::FusionFormInput& in) { setText(&client::FusionFormInput::heightText, text, in); };
}
auto window(const char* text)
{
    return [text](client::FusionFormInput& in) { setText(&client::FusionFormInput::windowText, text, in); };
}
auto angle(const char* text)
{
    return [text](client::FusionFormInput& in) { in.rotationTexts[QStringLiteral("A::B")] = QString::fromUtf8(text); };
}

const char* const kDistance = "Device distance must be greater than 0";
const char* const kHeight = "Device height difference has an invalid format";
const char* const kWindow = "Aggregation window must be greater than 0";
const char* const kNotNumber = "Rotation angle must be a number";
const char* const kRange = "Rotation angle must be between 0 and 360";
const char* const kTriangle = "Fusion target pair A, B and the device distance cannot form a triangle";

// With sides 3 and 4 the device distance must lie strictly between 1 and 7: at 7 it equals 3 + 4,
// and at 1 the side 4 equals 3 + 1, so both are refused. An empty height passes, an empty window
// does not, and the window has to be a whole number. Angles nan and inf are read as numbers and
// fail the range, while 1e999 overflows on reading and is reported as no number. 360 itself is
// allowed.
INSTANTIATE_TEST_SUITE_P(
    Rows, FusionForm,
    testing::Values(
        FormRow{"passes", [](auto&) {}, ""},
        FormRow{"noMaster", [](auto& in) { in.masterDeviceId.reset(); }, "Select a master device"},
        FormRow{"noSlave", [](auto& in) { in.slaveDeviceId.reset(); }, "Select a slave device"},
        FormRow{"sameDevices", [](auto& in) { in.slaveDeviceId = in.masterDeviceId; },
                "Master and slave devices cannot be the same"},
        FormRow{"noPairStopsFirst",
                [](auto& in) {
                    // Two faults at once: the answer must be about the pairs, which shows that
                    // they are checked before the distance.
                    in.pairs.clear();
                    in.distanceText.clear();
                },
                "Add at least one fusion target pair"},
        FormRow{"distanceEmpty", distance(""), kDistance}, FormRow{"distanceZero", distance("0"), kDistance},
        FormRow{"distanceNegative", distance("-2"), kDistance}, FormRow{"distanceLetters", distance("ab"), kDistance},
        FormRow{"distanceNan", distance("nan"), kDistance}, FormRow{"distanceInf", distance("inf"), kDistance},
        FormRow{"distanceOverflow", distance("1e999"), kDistance},
        FormRow{"triangleSumEqual", distance("7"), kTriangle}, FormRow{"triangleShort", distance("1"), kTriangle},
        FormRow{"triangleSecondPair",
                [](auto& in) {
                    // The first pair still fits 3, 4, 5, so the check has to go on to this one,
                    // where 1 + 1 is less than 5.
                    in.pairs.append(formPair("C", "D", 1, 1));
                    in.rotationTexts[QStringLiteral("C::D")] = QStringLiteral("0");
                },
                "Fusion target pair C, D and the device distance cannot form a triangle"},
        FormRow{"heightEmptyPasses", height("  "), ""}, FormRow{"heightNegativePasses", height("-1.5"), ""},
        FormRow{"heightComma", height("1,5"), kHeight}, FormRow{"heightNan", height("nan"), kHeight},
        FormRow{"heightInf", height("inf"), kHeight}, FormRow{"heightOverflow", height("1e999"), kHeight},
        FormRow{"windowFraction", window("2.5"), kWindow}, FormRow{"windowZero", window("0"), kWindow},
        FormRow{"windowEmpty", window(""), kWindow}, FormRow{"windowBlanksPass", window(" 1500 "), ""},
        FormRow{"angle360", angle("360"), ""}, FormRow{"angleAbove", angle("360.5"), kRange},
        FormRow{"angleNegative", angle("-1"), kRange}, FormRow{"angleNan", angle("nan"), kRange},
        FormRow{"angleInf", angle("inf"), kRange}, FormRow{"angleEmpty", angle(""), kNotNumber},
        FormRow{"angleLetters", angle("ten"), kNotNumber}, FormRow{"angleOverflow", angle("1e999"), kNotNumber},
        FormRow{"angleMissingInput", [](auto& in) { in.rotationTexts.clear(); }, kNotNumber}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FusionForm, SavedRelationBody)
{
    client::FusionFormInput input = goodForm();
    input.distanceText = QStringLiteral(" 5.5 ");
    input.heightText = QString();
    input.windowText = QStringLiteral(" 1500 ");
    // Saved as 12, since the fraction is cut when the record is made.
    input.rotationTexts[QStringLiteral("A::B")] = QStringLiteral("12.7");
    input.pairs[0].dm3dCoff = {0.5, 0, 0, 0, 0, 1};
    input.pairs[0].invertXDirection = false;
    const auto data = std::get<FusionSaveInitialData>(client::validateFusionForm(input));
    const Json body = client::fusionRelation(data).toJson();
    const Json expected = Json::parse(R"({
        "from": {"id": "m-1", "entityType": "DEVICE"}, "to": {"id": "s-1", "entityType": "DEVICE"},
        "type": "3D_Fusion", "typeGroup": "COMMON",
        "additionalInfo": {"c1_c2_d": 5.5, "c1_c2_h": 0, "allowAggWindow": 1500, "pairs": [
            {"targetKey": "A", "primaryXField": "A.dx", "primaryYField": "A.dy", "peerXField": "B.dx",
             "peerYField": "B.dy", "rotationAxisXAngle": 12, "clockwise": true, "invertXDirection": false,
             "dm_3d_coff": [0.5, 0, 0, 0, 0, 1], "c1_t_d": 3, "c1_t_h": 0.5, "c2_t_d": 4, "c2_t_h": -0.25}]}})");
    EXPECT_EQ(body, expected) << body.dump();
    EXPECT_TRUE(body["additionalInfo"].is_object());
}

TEST(FusionForm, NotFiniteValuesFailTheRelation)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The values are spoiled after the form checks, which look at typed texts and would refuse an
    // infinite height between the devices themselves. The cases cover a target height, a
    // coefficient and the device height.
    for (const auto& spoil : std::vector<std::function<void(FusionSaveInitialData&)>>{
             [&](auto& d) { d.pairs[0].c1TH = inf; }, [&](auto& d) { d.pairs[0].dm3dCoff = {1, nan}; },
             [&](auto& d) { d.c1C2H = -inf; }}) {
        auto data = std::get<FusionSaveInitialData>(client::validateFusionForm(goodForm()));
        spoil(data);
        // The throw comes from building the relation, before toJson is called on it. JSON has no
        // number for inf or NaN, so such a value must stop the save and not be sent.
        EXPECT_THROW((void)client::fusionRelation(data), client::JsonError);
    }
}

}  // namespace
