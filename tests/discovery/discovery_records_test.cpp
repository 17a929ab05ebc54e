// The discovery record, the id check at the network's edge and the TXT fields.

#include "services/device_discovery/discovered_device.h"
#include "services/device_discovery/txt_fields.h"

#include <gtest/gtest.h>

namespace {

using client::DiscoveredDevice;

// Pins down three pure pieces of the discovery record: what a record built from an id alone
// contains, which ids pass the acceptance check, and how TXT strings become fields. The last two
// are tables, where each row holds an input with its expected result and supplies the suffix of
// its test's name. Nothing here touches a network, and the clock is read just to bound the
// discovery time.
TEST(DiscoveredDeviceTest, ARecordWithOnlyAnIdHasNothingElse)
{
    // Read before the record is built, so discoveredAt can be equal or later but not earlier, even
    // when both fall in the same tick.
    const QDateTime before = client::Clock::system().now();
    const DiscoveredDevice device(QStringLiteral("WY0001"));
    EXPECT_EQ(device.id, QStringLiteral("WY0001"));
    EXPECT_FALSE(device.name);
    EXPECT_FALSE(device.ipAddress);
    EXPECT_FALSE(device.port);
    EXPECT_FALSE(device.model);
    EXPECT_FALSE(device.entityUuid);
    EXPECT_FALSE(device.pinTime);
    EXPECT_GE(device.discoveredAt, before);
    // Compares the beginning alone, so the text after the port can change without failing here.
    EXPECT_TRUE(device.toString().startsWith(QStringLiteral("DiscoveredDevice(name: null, id: WY0001, ipAddress: null, port: null")))
        << device.toString().toStdString();
}

struct IdRow {
    const char* name;
    QString id;
    bool acceptable;
};

class DeviceIdCheck : public testing::TestWithParam<IdRow> {};

TEST_P(DeviceIdCheck, RefusesWhatCannotBeShownOrLoggedSafely)
{
    EXPECT_EQ(client::isAcceptableDeviceId(GetParam().id), GetParam().acceptable) << GetParam().id.toStdString();
}

// The length rows sit on both sides of the limit: kMaxDeviceIdLength passes, one more fails. In
// "nul" the octal escape takes three digits, so the bytes are W, Y, NUL and '1', and the explicit
// 4 keeps fromUtf8 from stopping at the NUL. In "notUtf8" the bad byte has already become U+FFFD
// when the check sees it. An empty id passes, so callers that need one must test for that
// themselves.
INSTANTIATE_TEST_SUITE_P(
    Ids, DeviceIdCheck,
    testing::Values(IdRow{"serial", QStringLiteral("WY0001"), true},
                    IdRow{"withSpacesAndSigns", QStringLiteral(" M7-2301_0001.a "), true},
                    IdRow{"otherScripts", QStringLiteral("设备-01"), true},
                    IdRow{"empty", QString(), true},
                    IdRow{"longest", QString(client::kMaxDeviceIdLength, QLatin1Char('a')), true},
                    IdRow{"tooLong", QString(client::kMaxDeviceIdLength + 1, QLatin1Char('a')), false},
                    IdRow{"lineBreak", QStringLiteral("WY0001\nforged log line"), false},
                    IdRow{"nul", QString::fromUtf8("WY\0001", 4), false},
                    IdRow{"delete", QStringLiteral("WY\x7F"), false},
                    IdRow{"bidiOverride", QString::fromUtf8("WY\u202E1000"), false},
                    IdRow{"lineSeparator", QString::fromUtf8("WY\u2028"), false},
                    IdRow{"notUtf8", QString::fromUtf8("WY\xFF"), false}),
    [](const testing::TestParamInfo<IdRow>& info) { return std::string(info.param.name); });

struct TxtRow {
    const char* name;
    std::vector<std::string> strings;
    QHash<QString, QString> fields;
};

class TxtParsing : public testing::TestWithParam<TxtRow> {};

TEST_P(TxtParsing, GivesOneFieldPerLine)
{
    // Goes through both functions, so a line break inside one string splits it into two fields, as
    // "breakInsideAString" shows.
    EXPECT_EQ(client::parseTxtText(client::txtText(GetParam().strings)), GetParam().fields);
}

QHash<QString, QString> fields(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    QHash<QString, QString> out;
    for (const auto& [k, v] : pairs)
        out.insert(QString::fromUtf8(k), QString::fromUtf8(v));
    return out;
}

// Trimming applies to the whole line before the split at the first '=', so " deviceId = WY0001 "
// keeps the inner spaces: key "deviceId ", value " WY0001". A line without '=' becomes a key with
// an empty value.
INSTANTIATE_TEST_SUITE_P(
    Records, TxtParsing,
    testing::Values(
        TxtRow{"instrument",
               {"deviceId=WY0001", "deviceModel=P4", "deviceName=Bridge 1", "path=/"},
               fields({{"deviceId", "WY0001"}, {"deviceModel", "P4"}, {"deviceName", "Bridge 1"}, {"path", "/"}})},
        TxtRow{"valueKeepsLaterEquals", {"path=/a=b=c"}, fields({{"path", "/a=b=c"}})},
        TxtRow{"lineWithoutEquals", {"  flag  "}, fields({{"flag", ""}})},
        TxtRow{"linesAreTrimmed", {" deviceId = WY0001 "}, fields({{"deviceId ", " WY0001"}})},
        TxtRow{"laterKeyWins", {"deviceId=A", "deviceId=B"}, fields({{"deviceId", "B"}})},
        TxtRow{"breakInsideAString", {"deviceId=A\ndeviceName=B"}, fields({{"deviceId", "A"}, {"deviceName", "B"}})},
        TxtRow{"emptyValue", {"deviceName="}, fields({{"deviceName", ""}})},
        TxtRow{"notUtf8", {"deviceName=\xFF"}, fields({{"deviceName", "\xEF\xBF\xBD"}})}),
    [](const testing::TestParamInfo<TxtRow>& info) { return std::string(info.param.name); });

}  // namespace
