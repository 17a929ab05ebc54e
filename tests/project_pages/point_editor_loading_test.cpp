// What the point editor reads, as values: the enabled metrics by device type, a
// stored marker and a stored target list.

#include "view_models/point_editor/point_editor_loading.h"

#include "base/json.h"

#include <gtest/gtest.h>

namespace {

using client::Json;

// Wraps one case's options in the dictionary entry that the loader reads. The text goes through
// the real option parser, so the cases cover parsing and loading together.
client::SysDictionaries dictionary(const char* options)
{
    client::SysDictionaries dictionaries;
    dictionaries[QStringLiteral("monitoring-metric")] = client::parseSysDictOptions(QString::fromUtf8(options));
    return dictionaries;
}

// Reduces metrics to their codes in list order, so a comparison checks order and duplicates as
// well as content.
QStringList codes(const QList<client::ThresholdMetric>& metrics)
{
    QStringList out;
    for (const auto& metric : metrics)
        out << metric.code;
    return out;
}

// The expected result is given twice: the codes over all device types, and the same codes grouped
// by type. A type that no metric names must be missing from the map, not present with an empty
// list.
struct MetricCase {
    const char* name;
    const char* options;
    QStringList all;
    std::map<QString, QStringList> byType;
};

class EnabledMetricLoading : public testing::TestWithParam<MetricCase> {};

TEST_P(EnabledMetricLoading, KeepsEnabledTrimmedCodesOnceInDictionaryOrder)
{
    const MetricCase& c = GetParam();
    const client::EnabledMetrics metrics = client::loadEnabledMetrics(dictionary(c.options));
    EXPECT_EQ(codes(metrics.all), c.all);
    // Copied into a map of plain codes so that one comparison also catches a type too many or too
    // few.
    std::map<QString, QStringList> byType;
    for (const auto& [type, list] : metrics.byType)
        byType[type] = codes(list);
    EXPECT_EQ(byType, c.byType);
    // None of the cases gives a label, so each metric has to fall back to its code.
    for (const auto& metric : metrics.all)
        EXPECT_EQ(metric.label, metric.code);
}

// In the second case " dx " is trimmed and becomes the same metric as the later "dx". It keeps its
// first place, before dy, and its types are joined: GNSS from the first entry, T8L from the
// second, and M7 from both but listed once. In the third case rain has no metadata, so it appears
// among all metrics but under no type.
INSTANTIATE_TEST_SUITE_P(
    Options, EnabledMetricLoading,
    testing::Values(
        MetricCase{"disabled_and_blank_give_nothing",
                   R"([{"code":"dx","enabled":0,"metadata":{"unit":"mm","deviceTypes":"M7"}},)"
                   R"({"code":"  ","enabled":1,"metadata":{"unit":"mm","deviceTypes":"M7"}}])",
                   {}, {}},
        MetricCase{"same_code_twice_is_one_metric_listed_once_per_type",
                   R"([{"code":" dx ","enabled":1,"metadata":{"unit":"mm","deviceTypes":"M7,GNSS"}},)"
                   R"({"code":"dy","enabled":1,"metadata":{"unit":"mm","deviceTypes":"M7"}},)"
                   R"({"code":"dx","enabled":1,"metadata":{"unit":"mm","deviceTypes":"M7,T8L"}}])",
                   {"dx", "dy"},
                   {{"GNSS", {"dx"}}, {"M7", {"dx", "dy"}}, {"T8L", {"dx"}}}},
        MetricCase{"without_metadata_no_type_offers_it",
                   R"([{"code":"rain","enabled":1},{"code":"dz","enabled":1,"metadata":{"unit":"mm","deviceTypes":"GNSS"}}])",
                   {"rain", "dz"}, {{"GNSS", {"dz"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnabledMetricLoading, WithoutTheDictionaryThereAreNone)
{
    const client::EnabledMetrics metrics = client::loadEnabledMetrics({});
    EXPECT_TRUE(metrics.all.isEmpty());
    EXPECT_TRUE(metrics.byType.empty());
}

// An expected nullopt means that the value is refused as a whole, as opposed to a marker with
// corrected coordinates.
struct MarkerCase {
    const char* name;
    cloud::KvValue stored;
    std::optional<QPointF> expected;
};

class StoredMarker : public testing::TestWithParam<MarkerCase> {};

TEST_P(StoredMarker, IsLimitedAndRoundedOrRefused)
{
    EXPECT_EQ(client::markerFromValue(GetParam().stored, QStringLiteral("p1")), GetParam().expected);
}

// Coordinates are percentages held within 0 to 100: 150 becomes 100 and -4 becomes 0. A member
// that is missing or is text, such as "7", counts as 10. The value 0.125 is exact in binary, so it
// is a true half, and 0.13 shows rounding away from zero where rounding to even would give 0.12.
// Anything but a JSON object gives no marker.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredMarker,
    testing::Values(
        MarkerCase{"x_above_100_y_missing", QStringLiteral(R"({"x":150})"), QPointF(100, 10)},
        MarkerCase{"two_decimals_half_away", QStringLiteral(R"({"x":33.456,"y":0.125})"), QPointF(33.46, 0.13)},
        MarkerCase{"negative_and_text_members", QStringLiteral(R"({"x":-4,"y":"7"})"), QPointF(0, 10)},
        MarkerCase{"a_json_list", QStringLiteral("[1,2]"), std::nullopt},
        MarkerCase{"plain_text", QStringLiteral("middle"), std::nullopt},
        MarkerCase{"a_number", qint64(5), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Keeps the order of the list, since the order is part of what the cases check.
QStringList ids(const QList<client::Target>& targets)
{
    QStringList out;
    for (const auto& target : targets)
        out << target.targetId;
    return out;
}

struct TargetsCase {
    const char* name;
    cloud::KvValue stored;
    QStringList expected;
};

class StoredTargets : public testing::TestWithParam<TargetsCase> {};

TEST_P(StoredTargets, ReadTheThreeFormsSortedAsText)
{
    EXPECT_EQ(ids(client::targetsFromValue(GetParam().stored, QStringLiteral("WY1"))), GetParam().expected);
}

// Ids compare as text, so "10" comes before "2". The space in " b" stays in the id but does not
// move it ahead of "A", as plain character order would. A list element may name its id "id", while
// the elements under "targets" here use "targetId". Input that cannot be read gives an empty list
// and no error.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredTargets,
    testing::Values(
        TargetsCase{"the_list_as_json_text", QStringLiteral(R"([{"id":"2"},{"id":"10"},{"id":" b"},{"id":"A"}])"),
                    {"10", "2", "A", " b"}},
        TargetsCase{"an_object_with_targets", QStringLiteral(R"({"targets":[{"targetId":"3"},{"targetId":"1"}]})"),
                    {"1", "3"}},
        TargetsCase{"elements_that_are_no_objects_left_out", QStringLiteral(R"([7,{"id":"5"},"x"])"), {"5"}},
        TargetsCase{"broken_json", QStringLiteral("[{"), {}},
        TargetsCase{"an_object_without_targets", QStringLiteral(R"({"list":[]})"), {}},
        TargetsCase{"a_number", 4.5, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
