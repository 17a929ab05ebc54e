/*
 * Checks how a reported value of varying type becomes an index into a list of five options, or no
 * index at all. Each case holds one QVariant and the result expected for it.
 */
#include "view_models/office/picker_index.h"

#include <gtest/gtest.h>

namespace {

struct IndexCase {
    const char* name;
    QVariant reported;
    std::optional<int> index;  // of five options
};

void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

class PickerIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(PickerIndex, FollowsTheRule)
{
    EXPECT_EQ(client::pickerIndex(GetParam().reported, 5), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(
    Reported, PickerIndex,
    ::testing::Values(IndexCase{"integer", QVariant(3), 3}, IndexCase{"longInteger", QVariant(qlonglong(4)), 4},
                      IndexCase{"numericText", QVariant(QStringLiteral("3")), 3},
                      IndexCase{"otherText", QVariant(QStringLiteral("x")), std::nullopt},
                      IndexCase{"fraction", QVariant(3.5), std::nullopt},
                      IndexCase{"fractionText", QVariant(QStringLiteral("3.5")), std::nullopt},
                      IndexCase{"negative", QVariant(-1), std::nullopt},
                      IndexCase{"count", QVariant(5), std::nullopt},
                      IndexCase{"lastRow", QVariant(4), 4}, IndexCase{"boolean", QVariant(true), std::nullopt},
                      IndexCase{"nothing", QVariant(), std::nullopt}),
    [](const ::testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.name); });

}  // namespace
