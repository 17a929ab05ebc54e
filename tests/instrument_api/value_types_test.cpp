// Equality, hashing and text forms of the request and reply values.

#include "client/api/device_time_info.h"
#include "client/api/isp_item.h"
#include "client/api/light_list.h"
#include "client/api/wy_test_params.h"

#include <gtest/gtest.h>

namespace {

using client::Json;

TEST(ValueTypes, EqualLightsHashAlike)
{
    const client::LightItem a{1, 40};
    const client::LightItem b = client::LightItem::fromJson({{"lightNum", 1.0}, {"dutyCycle", 40.7}});
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, (client::LightItem{1, 41}));
    EXPECT_TRUE(a.toString().startsWith(QStringLiteral("LightItem(lightNum: ")));
}

TEST(ValueTypes, IspNeedsNumbers)
{
    EXPECT_EQ(client::IspItem::fromJson({{"cameraId", 1}, {"expTime", 20000}, {"gain", 4}}), (client::IspItem{1, 20000, 4}));
    EXPECT_THROW((void)client::IspItem::fromJson({{"cameraId", 1}, {"expTime", "20000"}, {"gain", 4}}), client::JsonError);
}

TEST(ValueTypes, TimeInfoRoundTripsWithNullZone)
{
    const Json wire{{"dateTime", "2024-01-01 08:00:00"}, {"timestamp", 1704067200}, {"timestampMillis", 1704067200000},
                    {"timezoneOffsetSeconds", 28800}, {"timezoneOffset", "+08:00"}};
    const auto info = client::DeviceTimeInfo::fromJson(wire);
    EXPECT_TRUE(info.toString().startsWith(QStringLiteral("DeviceTimeInfo(dateTime: 2024-01-01 08:00:00, timestamp: ")));
    EXPECT_TRUE(info.toJson().contains("timezone"));
    EXPECT_TRUE(info.toJson()["timezone"].is_null());
    EXPECT_EQ(client::DeviceTimeInfo::fromJson(info.toJson()), info);
}

TEST(ValueTypes, UntypedDataComparesInDepth)
{
    const client::SetSysTimeResponse a{QStringLiteral("200"), QStringLiteral("success"), Json{{"a", 1}, {"b", {1, 2}}}};
    const client::SetSysTimeResponse b{QStringLiteral("200"), QStringLiteral("success"), Json{{"b", {1, 2}}, {"a", 1}}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    const client::SetSysTimeResponse c{QStringLiteral("200"), QStringLiteral("success"), Json{{"a", 1}, {"b", {2, 1}}}};
    EXPECT_NE(a, c);
}

TEST(ValueTypes, TestParamsCompareRegionsByValue)
{
    const client::WyTestParams a{{{0, {{QStringLiteral("1"), client::ROI{1, 2, 3, 4, 1, 1}}}}}};
    const client::WyTestParams b{{{0, {{QStringLiteral("1"), client::ROI{1, 2, 3, 4, 1, 1}}}}}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, (client::WyTestParams{{{0, {{QStringLiteral("1"), client::ROI{1, 2, 3, 5, 1, 1}}}}}}));
}

}  // namespace
