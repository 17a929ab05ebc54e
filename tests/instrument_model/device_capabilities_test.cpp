/*
 * Pins the table of device models and the lookups on it, then the measurement enums with their
 * names and labels. The model tests pass a raw model name to static DeviceSpec functions, which
 * answer from the matching row or from a fallback. The measurement tests check which metric group
 * belongs to which type, and that the label of a filter method follows the language active at the
 * time of the call. That language is shared state, so the label test sets it through a scoped
 * object.
 */
#include "model/device_capabilities.h"
#include "model/measurement_query.h"
#include "support/english_texts.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using client::DeviceSpec;

// One model name with the answers expected for it. When known is false, the remaining fields hold
// the fallback answers.
struct SpecCase {
    const char* model;
    bool known;
    int cameras;
    int lights;
    bool rotatable;
    std::vector<int> motors;
};

// GoogleTest finds this overload by argument lookup, so it has to stay in the namespace of
// SpecCase. It makes a failure show the model name instead of the raw bytes of the row.
void PrintTo(const SpecCase& row, std::ostream* os) { *os << '"' << row.model << '"'; }

class ModelLookup : public testing::TestWithParam<SpecCase> {};

// isKnownModel and fromModel must agree, while the other lookups still have to answer for an
// unknown name: one camera, four lights, not rotatable and no motors.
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

// Letter case is ignored, so "m7" finds M7, but nothing else is normalized: " M7" with its leading
// space is unknown, and so is "T8-D-MINI", although T8D-MINI is a key.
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

// Joining the keys checks their number, spelling and order in one comparison, so a row added or
// moved in the table needs a matching change here.
TEST(DeviceSpec, ListsFifteenRowsInTableOrder)
{
    QStringList keys;
    for (const DeviceSpec& row : DeviceSpec::all())
        keys << row.model;
    EXPECT_EQ(keys.join(QLatin1Char(',')),
              QStringLiteral("P4,P4-MAX,P4-MINI,T8L,T8L6K,T8F,T8Q,T8DN,T8D,T8D-MINI,T8Q6K,M7,M9L6K,M9L,N5"));
    // The label is a separate text from the key: T8Q6K is shown as T8-Q-6K.
    EXPECT_EQ(DeviceSpec::fromModel(QStringLiteral("t8q6k"))->label, QStringLiteral("T8-Q-6K"));
}

// Tries the seven listed groups against four types, 28 checks in total, and expects true just for
// the owner. Displacement owns none of them, so its result has to be false throughout. A group
// added to the enum is not covered until it is listed here.
TEST(MeasurementQuery, EveryGroupBelongsToExactlyOneKind)
{
    using client::MeasurementMetricGroup;
    using client::MeasurementType;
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

struct LabelCase {
    const char* name;
    l10n::Language language;
    client::FilterMethod method;
    // UTF-16 text, to match the fromUtf16 call that turns it into a QString.
    const char16_t* label;
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

class FilterMethodLabel : public testing::TestWithParam<LabelCase> {};

TEST_P(FilterMethodLabel, FollowsTheActiveLanguage)
{
    const LabelCase& c = GetParam();
    // getLabel takes no language argument, so the language must be active while it runs. The
    // object needs a name: a temporary would be destroyed at the end of this statement, before the
    // label is read.
    const support::ScopedLanguage language(c.language);
    EXPECT_EQ(client::FilterMethodLabels::getLabel(c.method), QString::fromUtf16(c.label));
}

// The two Chinese rows use the same method but expect different characters, so zh_HK must not fall
// back to the zh_CN text.
INSTANTIATE_TEST_SUITE_P(
    MeasurementQuery, FilterMethodLabel,
    testing::Values(LabelCase{"enFirst", l10n::Language::en_US, client::FilterMethod::first, u"First One"},
                    LabelCase{"enMax", l10n::Language::en_US, client::FilterMethod::max, u"Maximum"},
                    LabelCase{"enNone", l10n::Language::en_US, client::FilterMethod::none, u"None"},
                    LabelCase{"ruFirst", l10n::Language::ru_RU, client::FilterMethod::first, u"Первый"},
                    LabelCase{"ruAverage", l10n::Language::ru_RU, client::FilterMethod::average, u"Среднее"},
                    LabelCase{"zhLast", l10n::Language::zh_CN, client::FilterMethod::last, u"最后一条"},
                    LabelCase{"zhHkLast", l10n::Language::zh_HK, client::FilterMethod::last, u"最後一條"}),
    [](const testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

// The log name consists of the enum and enumerator names and, unlike the labels, is not a display
// text.
TEST(MeasurementQuery, FilterMethodNamesForTheLog)
{
    EXPECT_EQ(client::toString(client::FilterMethod::average), QStringLiteral("FilterMethod.average"));
}

}  // namespace
