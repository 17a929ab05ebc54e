// The project and point values read and written in their stored forms, the labels,
// the picture address rule and the "Measures" information.

#include "base/l10n/app_l10n_lookup.h"
#include "model/floor_plan.h"
#include "model/monitoring_type.h"
#include "services/project/alarm_contact.h"
#include "services/project/floor_plan_image.h"
#include "services/project/measures_binding.h"
#include "services/project/attribute_values.h"
#include "services/project/monitoring_point.h"

#include <gtest/gtest.h>

namespace {

using client::Json;

TEST(FloorPlanRecord, ReadsEachKeyAndWritesAllTenWithNulls)
{
    // The keys stand in the order toJson writes them, because the round trip is compared as text
    // and a different order would fail it.
    const Json stored = Json::parse(R"({"id":"floor-plan-1","name":"A平面图","floorLevel":"平面图",
        "imageResourceId":"r1","publicLink":"/api/images/public/k","imageWidth":1200,"imageHeight":800,
        "scale":100,"unit":"米","displayOrder":1})");
    const auto plan = client::FloorPlan::fromJson(stored);
    EXPECT_EQ(plan.imageWidth, 1200);
    EXPECT_EQ(plan.publicLink, QStringLiteral("/api/images/public/k"));
    EXPECT_EQ(plan.toJson().dump(), stored.dump());

    // An explicit null and a missing key read alike: name is null here and id is absent, and both
    // are written back as null.
    const auto sparse = client::FloorPlan::fromJson(Json::parse(R"({"name":null,"imageWidth":5})"));
    EXPECT_EQ(sparse.toJson().dump(),
              R"({"id":null,"name":null,"floorLevel":null,"imageResourceId":null,"publicLink":null,)"
              R"("imageWidth":5,"imageHeight":null,"scale":null,"unit":null,"displayOrder":null})");
    EXPECT_FALSE(sparse.imageSize()) << "one side alone is no size";
}

TEST(FloorPlanRecord, ValuesOfOtherKindsAreConversionErrors)
{
    // Each text fails by its kind, not its value: a fraction or a quoted number for a whole
    // number, a number for a text, a boolean for a number, and an array in place of the object. No
    // value is converted to fit.
    for (const char* text : {R"({"imageWidth":1.5})", R"({"imageWidth":"1200"})", R"({"name":3})",
                             R"({"displayOrder":true})", R"([])"}) {
        EXPECT_THROW((void)client::FloorPlan::fromJson(Json::parse(text)), client::JsonError) << text;
    }
}

TEST(AlarmContactRecord, DecodesStrictlyAndWritesSevenKeys)
{
    // List entries that are not texts are dropped, so 3 and null vanish and MAJOR stays. The
    // unknown key "extra" is ignored and is not written back.
    const auto contact = client::AlarmContact::fromJson(
        Json::parse(R"({"name":"Ada","alarmSeverities":["MAJOR",3,null],"enabled":false,"extra":1})"));
    // This has to stop the test, because the next line dereferences the optional.
    ASSERT_TRUE(contact.alarmSeverities);
    EXPECT_EQ(*contact.alarmSeverities, QList<cloud::AlarmSeverity>{cloud::AlarmSeverity::MAJOR});
    EXPECT_EQ(contact.enabled, false);
    EXPECT_EQ(contact.toJson().dump(), R"({"createdTime":null,"name":"Ada","phone":null,"email":null,)"
                                       R"("enabled":false,"alarmSeverities":["MAJOR"],"id":null})");
    // The nulls written for absent fields must read back as absent, or the two values would
    // differ.
    EXPECT_EQ(client::AlarmContact::fromJson(contact.toJson()), contact);

    // An empty list, or a value that is not a list, reads as no list at all. That is milder than
    // the other fields, where a wrong kind throws.
    EXPECT_FALSE(client::AlarmContact::fromJson(Json::parse(R"({"alarmSeverities":[]})")).alarmSeverities);
    EXPECT_FALSE(client::AlarmContact::fromJson(Json::parse(R"({"alarmSeverities":"MAJOR"})")).alarmSeverities);
    EXPECT_EQ(client::AlarmContact().toJson().dump(), R"({"createdTime":null,"name":null,"phone":null,)"
                                                      R"("email":null,"enabled":null,"alarmSeverities":null,"id":null})");
    // A text entry must be an exact severity name: "major" throws, while the number 3 above was
    // only dropped.
    for (const char* text : {R"({"alarmSeverities":["major"]})", R"({"enabled":"true"})", R"({"createdTime":1.5})",
                             R"({"phone":5})"}) {
        EXPECT_THROW((void)client::AlarmContact::fromJson(Json::parse(text)), client::JsonError) << text;
    }
}

TEST(MonitoringTypeLabels, MapStoredNamesAndKeepOtherTexts)
{
    // The count is fixed here, so adding or removing a type code means changing this number as
    // well.
    EXPECT_EQ(client::monitoringTypeCodes().size(), 13);
    // Outer spaces are trimmed before the lookup, and both simplified and traditional names lead
    // to the same set of codes. An unknown text such as " Quarry " is kept in its trimmed form,
    // while a blank one counts as no type.
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {QStringLiteral("大壩"), QStringLiteral("DAM")},
        {QStringLiteral("边坡"), QStringLiteral("SLOPE")},
        {QStringLiteral("建築沉降"), QStringLiteral("SETTLEMENT")},
        {QStringLiteral("基坑"), QStringLiteral("FOUNDATION_PIT")},
        {QStringLiteral("  TOWER "), QStringLiteral("TOWER")},
        {QStringLiteral(" 码头"), QStringLiteral("WHARF")},
        {QStringLiteral(" Quarry "), QStringLiteral("Quarry")},
        {QStringLiteral("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [stored, code] : cases)
        EXPECT_EQ(client::monitoringTypeCodeFromStoredValue(stored), code) << stored.value_or("none").toStdString();

    const auto english = l10n::lookupAppL10n(QLocale(QStringLiteral("en_US")));
    const auto hongKong = l10n::lookupAppL10n(QLocale(QStringLiteral("zh_HK")));
    const auto russian = l10n::lookupAppL10n(QLocale(QStringLiteral("ru_RU")));
    // Labels are looked up by code, so the same function gives a translated name for SETTLEMENT
    // and hands back "Quarry" unchanged. A missing type gives an empty string, not an optional.
    EXPECT_EQ(client::monitoringTypeLabel(*english, QStringLiteral("SETTLEMENT")), QStringLiteral("Building Settlement"));
    EXPECT_EQ(client::monitoringTypeLabel(*hongKong, QStringLiteral("DAM")), QStringLiteral("大壩"));
    EXPECT_EQ(client::monitoringTypeLabel(*russian, QStringLiteral("CUSTOM")), QStringLiteral("Пользовательский"));
    EXPECT_EQ(client::monitoringTypeLabel(*english, QStringLiteral("Quarry")), QStringLiteral("Quarry"));
    EXPECT_EQ(client::monitoringTypeLabel(*english, std::nullopt), QString());

    // The severity lookup is exact about case: "critical" is not a code and comes back as it was
    // given.
    EXPECT_EQ(client::alarmSeverityLabel(*hongKong, QStringLiteral("CRITICAL")), QStringLiteral("危險"));
    EXPECT_EQ(client::alarmSeverityLabel(*hongKong, QStringLiteral("WARNING")), QStringLiteral("警告"));
    EXPECT_EQ(client::alarmSeverityLabel(*english, QStringLiteral("INDETERMINATE")), QStringLiteral("Info"));
    EXPECT_EQ(client::alarmSeverityLabel(*english, QStringLiteral("critical")), QStringLiteral("critical"));
}

TEST(FloorPlanPictureAddress, OnlyPathsOnThePlatformItself)
{
    // A link that starts with one slash replaces the whole path of the base address, while scheme,
    // host and port are kept.
    const QUrl base(QStringLiteral("http://127.0.0.1:8080/"));
    EXPECT_EQ(client::floorPlanImageUrl(base, QStringLiteral("/api/images/a.png")),
              QUrl(QStringLiteral("http://127.0.0.1:8080/api/images/a.png")));
    // The base's own path "/tb/" therefore does not show up in the result.
    EXPECT_EQ(client::floorPlanImageUrl(QUrl(QStringLiteral("http://127.0.0.1:8080/tb/")), QStringLiteral("/x.png")),
              QUrl(QStringLiteral("http://127.0.0.1:8080/x.png")));
    // Two leading slashes would make "evil" the host, and an "@" can turn the text before it into
    // user information. The others fail for lacking the leading slash, for holding a backslash or
    // a line break, or for being empty.
    for (const char* link : {"//evil/x", "@evil/x", "http://other/x", "/a\\b", "api/images/a.png", "/a\nb",
                             "/x@evil", ""}) {
        EXPECT_FALSE(client::floorPlanImageUrl(base, QString::fromUtf8(link))) << link;
    }
    EXPECT_FALSE(client::floorPlanImageUrl(base, std::nullopt));
}

TEST(PointStoredForms, FieldsAndBoundDeviceIds)
{
    // A JSON array gives its entries as texts, so the number 1 becomes "1". Other text is one
    // single code after trimming, even when it is a JSON object. Blank text and a value that is
    // not text give no codes.
    const std::pair<cloud::KvValue, QStringList> fields[] = {
        {QStringLiteral(R"(["dx","dy"])"), {QStringLiteral("dx"), QStringLiteral("dy")}},
        {QStringLiteral(" dx "), {QStringLiteral("dx")}},
        {QStringLiteral(R"({"a":1})"), {QStringLiteral(R"({"a":1})")}},
        {QStringLiteral("[1, \"z\"]"), {QStringLiteral("1"), QStringLiteral("z")}},
        {QStringLiteral("  "), {}},
        {qint64(5), {}},
    };
    for (const auto& [value, codes] : fields)
        EXPECT_EQ(client::pointFieldsFrom(value), codes) << client::kvText(value).toStdString();
    EXPECT_EQ(client::pointFieldsFrom(std::nullopt), QStringList());

    // The device id is stored either as plain text or as a JSON object with an "id" key. Both are
    // trimmed, and an id that is blank after trimming counts as no binding.
    EXPECT_EQ(client::boundDeviceIdFrom(QStringLiteral(" d-1 ")), QStringLiteral("d-1"));
    EXPECT_EQ(client::boundDeviceIdFrom(QStringLiteral(R"({"entityType":"DEVICE","id":"  d-2 "})")), QStringLiteral("d-2"));
    EXPECT_FALSE(client::boundDeviceIdFrom(QStringLiteral(R"({"id":"  "})")));
    EXPECT_FALSE(client::boundDeviceIdFrom(QStringLiteral("")));
}

TEST(MeasuresInformation, TakesTheFormOfTheDeviceAndTheSystem)
{
    // The three calls below share these codes and channel "3", so the differences in the output
    // come from the device type and the coordinate system alone.
    const QStringList codes{QStringLiteral("dx"), QStringLiteral("dy")};
    // The padded " T8L " must still be recognised as the channel type. In the local system the
    // fields are a plain list in the given order.
    EXPECT_EQ(client::measuresAdditionalInfo(QStringLiteral(" T8L "), client::CoordinateSystem::local,
                                             QStringLiteral("3"), codes).dump(),
              R"({"channel":{"key":"3","fields":["dx","dy"],"prefix":"","separator":"."}})");
    // In the global system the list becomes an object, where each code is stored under its name
    // with "3d" added, so "dx" sits under "dx3d".
    EXPECT_EQ(client::measuresAdditionalInfo(QStringLiteral("T8L"), client::CoordinateSystem::global,
                                             QStringLiteral("3"), codes).dump(),
              R"({"channel":{"key":"3","fields":{"dx3d":"dx","dy3d":"dy"},"prefix":"","separator":"."}})");
    // A type other than T8L gets the "device" form: the channel key is left out, and the global
    // system does not change the field list.
    EXPECT_EQ(client::measuresAdditionalInfo(QStringLiteral("rain-gauge"), client::CoordinateSystem::global,
                                             QStringLiteral("3"), codes).dump(),
              R"({"device":{"fields":["dx","dy"]}})");
}

}  // namespace
