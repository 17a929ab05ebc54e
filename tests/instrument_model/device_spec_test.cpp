/*
 * Checks the model table and the measurement enums through functions that take their whole input
 * as arguments. A model name goes to the DeviceSpec lookups, which answer from its row or from
 * fixed fallback values. The filter labels are requested with an explicit language code, so these
 * tests set no active language and can run in any order.
 */
#include "client/model/device_spec.h"
#include "client/model/measurement_query.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using client::DeviceSpec;

// A row of expected answers; for a name that is not known they are the fallback, not values from
// the table.
struct SpecCase {
    const char* model;
    bool known;
    int cameras;
    int lights;
    bool rotatable;
    std::vector<int> motors;
};

class ModelLookup : public testing::TestWithParam<SpecCase> {};

// The same name goes through each lookup, so a function that matched names differently from the
// others would show up in its row.
TEST_P(ModelLookup, GivesTheRowOrTheFallback)
{
    const SpecCase& c = GetParam();
    const QString model = QString::fromUtf8(c.model);
    EXPECT_EQ(DeviceSpec::isKnownModel(model), c.known);
    EXPECT_EQ(DeviceSpec::fromModel(model).has_value(), c.known);
    EXPECT_EQ(DeviceSpec::getCameraCount(model), c.cameras);
    EXPECT_EQ(DeviceSpec::getLightCount(model), c.lights);
    EXPECT_EQ(DeviceSpec::checkRotatable(model), c.rotatable);
    EXPECT_EQ(DeviceSpec::getAvailableMotors(model), c.motors);
}

// The last four rows miss on purpose: an empty name, a leading space, and hyphens where the keys
// have none. They share the fallback of 1 camera, 4 lights, no rotation and no motors. The
// lower-case "t8d-mini" does match, since its hyphen is part of the key T8D-MINI.
INSTANTIATE_TEST_SUITE_P(Models, ModelLookup,
                         testing::Values(SpecCase{"M7", true, 1, 1, true, {1, 2}},
                                         SpecCase{"m7", true, 1, 1, true, {1, 2}},
                                         SpecCase{"n5", true, 1, 1, true, {2}},
                                         SpecCase{"t8d-mini", true, 2, 2, false, {}},
                                         SpecCase{"M9L6K", true, 2, 2, true, {1, 2}},
                                         SpecCase{"P4-MAX", true, 1, 1, false, {}},
                                         SpecCase{"", false, 1, 4, false, {}},
                                         SpecCase{" M7", false, 1, 4, false, {}},
                                         SpecCase{"T8-D-MINI", false, 1, 4, false, {}},
                                         SpecCase{"M9-L", false, 1, 4, false, {}}));

// The order of the rows is part of what is checked, because the keys are joined into one text in
// the order all() gives them.
TEST(DeviceSpec, ListsFifteenRowsInTableOrder)
{
    QStringList keys;
    for (const DeviceSpec& row : DeviceSpec::all())
        keys << row.model;
    EXPECT_EQ(keys.join(QLatin1Char(',')),
              QStringLiteral("P4,P4-MAX,P4-MINI,T8L,T8L6K,T8F,T8Q,T8DN,T8D,T8D-MINI,T8Q6K,M7,M9L6K,M9L,N5"));
    // Found with a lower-case name; the label has hyphens that the key lacks.
    EXPECT_EQ(DeviceSpec::fromModel(QStringLiteral("t8q6k"))->label, QStringLiteral("T8-Q-6K"));
}

TEST(MeasurementQuery, EveryGroupBelongsToExactlyOneKind)
{
    using client::MeasurementMetricGroup;
    using client::MeasurementType;
    // Gives each listed group its single owner. The loops below compare belongsTo with this table,
    // so deviceVoltage, for example, must give true for deviceStatus and false for the other three
    // types.
    const std::vector<std::pair<MeasurementMetricGroup, MeasurementType>> owners{
        {MeasurementMetricGroup::environmentTemperature, MeasurementType::environment},
        {MeasurementMetricGroup::environmentHumidity, MeasurementType::environment},
        {MeasurementMetricGroup::environmentPressure, MeasurementType::environment},
        {MeasurementMetricGroup::deviceVoltage, MeasurementType::deviceStatus},
        {MeasurementMetricGroup::deviceTemperature, MeasurementType::deviceStatus},
        {MeasurementMetricGroup::ambientIlluminance, MeasurementType::ambientLight},
        {MeasurementMetricGroup::ambientRawChannel, MeasurementType::ambientLight},
    };
    const MeasurementType types[] = {MeasurementType::displacement, MeasurementType::environment,
                                     MeasurementType::deviceStatus, MeasurementType::ambientLight};
    for (const auto& [group, owner] : owners) {
        for (MeasurementType type : types)
            EXPECT_EQ(client::MeasurementMetricGroupExtension::belongsTo(group, type), type == owner)
                << client::toString(group).toStdString() << " / " << client::toString(type).toStdString();
    }
}

TEST(MeasurementQuery, FilterMethodLabelsInFourLanguages)
{
    using client::FilterMethod;
    using client::FilterMethodLabels;
    EXPECT_EQ(FilterMethodLabels::getLabel(FilterMethod::first, QStringLiteral("en")), QStringLiteral("First One"));
    EXPECT_EQ(FilterMethodLabels::getLabel(FilterMethod::max, QStringLiteral("en")), QStringLiteral("Maximum"));
    EXPECT_EQ(FilterMethodLabels::getLabel(FilterMethod::last, QStringLiteral("zh_HK")), QStringLiteral("最後一個"));
    // The code "xx" is not a language, and the label still comes back as the English "None"
    // instead of an empty text.
    EXPECT_EQ(FilterMethodLabels::getLabel(FilterMethod::none, QStringLiteral("xx")), QStringLiteral("None"));
    EXPECT_EQ(client::toString(FilterMethod::average), QStringLiteral("FilterMethod.average"));
}

}  // namespace
