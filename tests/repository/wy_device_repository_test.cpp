/*
 * Tests the repository of saved instruments: rows in a devices table, each with an optional cached
 * attribute set stored as JSON, plus the attribute and calibration calls it sends to the
 * instrument. Cases write through the repository and then look at the raw columns with row(), or
 * spoil a column by SQL and read back through the repository. Times come from the fixture's fake
 * clock, which moves only when a test advances it, so stored times can be compared exactly. The
 * later cases script the fake instrument's replies and check how each failure reaches the caller.
 */
#include "store_fixture.h"

#include "base/json.h"
#include "instrument/rpc/common/api_exception.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>

namespace {

using client::Json;
using support::await;
using client::WyDeviceAttribute;
using Options = client::WyDeviceRepository::SaveOptions;

// Must equal the start value of the fixture's clock, because rows saved before any advance are
// expected to carry it.
constexpr qint64 kT0 = 1'700'000'000'000;
// Milliseconds to advance between the preparation and the save under test.
constexpr qint64 kLater = 5000;

// What the attributes column should hold after the save: SQL NULL, a JSON object with the model
// alone, the earlier cached set as it was, or that set with its model replaced.
enum class Attributes { null, modelOnly, cachedUnchanged, cachedWithModel };

// The arguments of one saveDevice call, followed by the columns expected after it.
struct SaveCase {
    const char* name;
    bool existing;  // a row saved at kT0 with a full cached attribute set (model M7)
    // No value means the argument was not given, which the cases keep apart from a given but empty
    // string.
    std::optional<QString> entityUuid;
    bool updateLastSeen;
    bool updateName;
    Options options;
    // Expected columns afterwards.
    const char* storedName;
    // Held as variants so that a case can expect SQL NULL as well as text.
    QVariant entity;
    QVariant ip;
    qint64 port;
    qint64 lastSeen;
    Attributes attributes;
};

// Carries fields besides the model, so a save that rebuilt the set from the model alone would be
// noticed.
WyDeviceAttribute cachedSet()
{
    WyDeviceAttribute a;
    a.model = QStringLiteral("M7");
    a.deviceName = QStringLiteral("bridge");
    a.captureNum = 9;
    a.ntpServer = QStringLiteral("pool.example");
    return a;
}

class SaveDevice : public StoreTest, public testing::WithParamInterface<SaveCase> {};

// Prepares a row if the case asks for one, moves the clock, performs one save and compares the
// columns.
TEST_P(SaveDevice, InsertsOrUpdatesByItsRules)
{
    const SaveCase& c = GetParam();
    const QString id = QStringLiteral("WY01");
    if (c.existing) {
        await(repository.saveDevice(id, QStringLiteral("E0"), QStringLiteral("Old"), true, true,
                              {QStringLiteral("127.0.0.5"), std::nullopt, 8080}));
        await(repository.cacheDeviceAttribute(id, cachedSet()));
        // Written by SQL with a value no clock reading here could give, to show that a save leaves
        // the pin alone.
        await(database.database().execute(QStringLiteral("UPDATE devices SET pin_time = 42 WHERE device_id = ?"), {id}));
    }
    // Read before the save under test, since the kept columns are compared with it. For a new
    // device the map is empty.
    const QVariantMap before = row(id);
    // Separates the two saves in time: a column the second one writes reads kT0 + 5000, and an
    // untouched one still reads kT0.
    clock.advance(kLater);

    await(repository.saveDevice(id, c.entityUuid, QStringLiteral("New"), c.updateLastSeen, c.updateName, c.options));

    const QVariantMap after = row(id);
    EXPECT_EQ(after.value("name").toString(), QString::fromLatin1(c.storedName));
    EXPECT_EQ(after.value("entity_uuid"), c.entity);
    EXPECT_EQ(after.value("ip_address"), c.ip);
    EXPECT_EQ(after.value("port").toLongLong(), c.port);
    EXPECT_EQ(after.value("last_seen_time").toLongLong(), c.lastSeen);
    // attributes_update_time must stay the same even when the save replaces the cached model. Only
    // caching a full set is expected to move it.
    if (c.existing) {
        EXPECT_EQ(after.value("create_time"), before.value("create_time"));
        EXPECT_EQ(after.value("pin_time").toLongLong(), 42);
        EXPECT_EQ(after.value("attributes_update_time"), before.value("attributes_update_time"));
    } else {
        // The row was created by the save under test, so its create time is the advanced clock,
        // 1'700'000'005'000.
        EXPECT_EQ(after.value("create_time").toLongLong(), kT0 + kLater);
        EXPECT_TRUE(after.value("pin_time").isNull());
    }

    const QVariant stored = after.value("attributes");
    Json expected;
    switch (c.attributes) {
    // Returns instead of breaking, because there is no JSON to parse below.
    case Attributes::null: EXPECT_TRUE(stored.isNull()) << stored.toString().toStdString(); return;
    // Reads options.model without a check, so this expectation is only for cases that pass a
    // model. The same holds for cachedWithModel.
    case Attributes::modelOnly: expected = Json{{"model", c.options.model->toStdString()}}; break;
    case Attributes::cachedUnchanged: expected = cachedSet().toJson(); break;
    case Attributes::cachedWithModel:
        // For example M7 becomes T8L while captureNum stays 9.
        expected = cachedSet().toJson();
        expected["model"] = c.options.model->toStdString();
        break;
    }
    // Compares parsed values, so key order and spacing in the stored text do not matter.
    EXPECT_EQ(client::json::parse(stored.toString().toUtf8()), expected);
}

// An invalid variant, standing for SQL NULL in the expected columns.
const QVariant kNull;
// Must match the hotspot host in the fixture's loopbackSettings, which a new row gets when no
// address is given.
const QString kHotspot = QStringLiteral("127.0.0.66");
// The address the prepared row is saved with.
const QString kOld = QStringLiteral("127.0.0.5");
// Differs from the cached model M7, so a replaced model can be seen.
const QString kT8L = QStringLiteral("T8L");

// A new row takes the name and the last-seen time even with both flags false, since it has no
// earlier values. An empty address is stored in a new row but ignored for an existing one. An
// empty entity id does overwrite E0, whereas an absent one leaves it. An empty model counts as
// none.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveDevice,
    testing::Values(
        SaveCase{"newDefaults", false, std::nullopt, false, false, {}, "New", kNull, kHotspot, 9999, kT0 + kLater, Attributes::null},
        SaveCase{"newWithEverything", false, QStringLiteral("E1"), true, true, {QStringLiteral("127.0.0.7"), kT8L, 80},
                 "New", QStringLiteral("E1"), QStringLiteral("127.0.0.7"), 80, kT0 + kLater, Attributes::modelOnly},
        SaveCase{"newEmptyAddressStored", false, std::nullopt, false, false, {QString(), std::nullopt, std::nullopt},
                 "New", kNull, QString(), 9999, kT0 + kLater, Attributes::null},
        SaveCase{"newEmptyModel", false, std::nullopt, false, false, {std::nullopt, QString(), std::nullopt}, "New",
                 kNull, kHotspot, 9999, kT0 + kLater, Attributes::null},
        SaveCase{"existingNothingAsked", true, std::nullopt, false, false, {}, "Old", QStringLiteral("E0"), kOld, 8080,
                 kT0, Attributes::cachedUnchanged},
        SaveCase{"existingModelOnlyChangesModel", true, std::nullopt, false, false, {std::nullopt, kT8L, std::nullopt},
                 "Old", QStringLiteral("E0"), kOld, 8080, kT0, Attributes::cachedWithModel},
        SaveCase{"existingEmptyAddressKept", true, std::nullopt, false, false, {QString(), std::nullopt, std::nullopt},
                 "Old", QStringLiteral("E0"), kOld, 8080, kT0, Attributes::cachedUnchanged},
        SaveCase{"existingNewAddressAndPort", true, std::nullopt, false, false,
                 {QStringLiteral("127.0.0.9"), std::nullopt, 1234}, "Old", QStringLiteral("E0"),
                 QStringLiteral("127.0.0.9"), 1234, kT0, Attributes::cachedUnchanged},
        SaveCase{"existingEmptyEntityStored", true, QString(), false, false, {}, "Old", QString(), kOld, 8080, kT0,
                 Attributes::cachedUnchanged},
        SaveCase{"existingRenamedAndSeen", true, QStringLiteral("E2"), true, true, {}, "New", QStringLiteral("E2"), kOld,
                 8080, kT0 + kLater, Attributes::cachedUnchanged}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, ModelOfAFreshRowReadsBackAsAFullSet)
{
    // Stores an object with just the model, and no full set is ever cached for this row.
    await(repository.saveDevice(QStringLiteral("WY01"), std::nullopt, QStringLiteral("n"), true, false, {std::nullopt, QStringLiteral("T8L"), std::nullopt}));

    const auto cached = await(repository.getCachedDeviceAttribute(QStringLiteral("WY01")));
    ASSERT_TRUE(cached.has_value());
    WyDeviceAttribute expected;
    expected.model = QStringLiteral("T8L");
    // Fields absent from the stored object must read as the defaults of a fresh WyDeviceAttribute.
    EXPECT_EQ(*cached, expected);

    const auto device = await(repository.getSavedDeviceById(QStringLiteral("WY01")));
    ASSERT_TRUE(device.has_value());
    ASSERT_TRUE(device->attributes.has_value());
    EXPECT_EQ(device->attributes->model, QStringLiteral("T8L"));
    // No address was passed, so this is the hotspot default. The clock has not moved either, hence
    // kT0 as the create time.
    EXPECT_EQ(device->ipAddress, QStringLiteral("127.0.0.66"));
    EXPECT_EQ(device->createTime, kT0);
    EXPECT_FALSE(device->pinTime.has_value());
}

TEST_F(StoreTest, IdsAreBoundNotSpliced)
{
    // If it were pasted between quotes, the condition would become device_id = 'x' OR '1'='1' and
    // match every row. The second device is there to show that only the exact id is read and
    // deleted.
    const QString hostile = QStringLiteral("x' OR '1'='1");
    await(repository.saveDevice(QStringLiteral("WY01"), std::nullopt, QStringLiteral("a"), true, false));
    await(repository.saveDevice(hostile, std::nullopt, QStringLiteral("b"), true, false));
    EXPECT_EQ(await(repository.getSavedDeviceById(hostile))->name, QStringLiteral("b"));
    await(repository.deleteDevice(hostile));
    EXPECT_FALSE(await(repository.getSavedDeviceById(hostile)).has_value());
    EXPECT_TRUE(await(repository.getSavedDeviceById(QStringLiteral("WY01"))).has_value());
}

TEST_F(StoreTest, AttributeCache)
{
    // Caching for an unknown id must not create a row. It is skipped with a log line and does not
    // fail.
    await(repository.cacheDeviceAttribute(QStringLiteral("nobody"), cachedSet()));
    EXPECT_TRUE(logs.contains(QStringLiteral("Skip caching device attribute, device not found: nobody")));
    EXPECT_FALSE(await(repository.getCachedDeviceAttribute(QStringLiteral("nobody"))).has_value());

    await(repository.saveDevice(QStringLiteral("WY01"), std::nullopt, QStringLiteral("n"), true, false));
    // Moves the clock so that the cache time, kT0 + 100, differs from the row's create time.
    clock.advance(100);
    await(repository.cacheDeviceAttribute(QStringLiteral("WY01"), cachedSet()));
    EXPECT_EQ(row(QStringLiteral("WY01")).value("attributes_update_time").toLongLong(), kT0 + 100);
    EXPECT_EQ(await(repository.getCachedDeviceAttribute(QStringLiteral("WY01")))->toJson(), cachedSet().toJson());

    // Empty text, text that is not JSON, JSON that is not an object, and an object with a field of
    // the wrong type. Each must read as no cached set instead of throwing.
    for (const char* unreadable : {"", "not json", "[1]", "{\"captureNum\": \"x\"}"}) {
        // Needs no WHERE, as the table holds a single row here.
        await(database.database().execute(QStringLiteral("UPDATE devices SET attributes = ?"), {QString::fromLatin1(unreadable)}));
        EXPECT_FALSE(await(repository.getCachedDeviceAttribute(QStringLiteral("WY01"))).has_value()) << unreadable;
    }
}

// Content of the attributes column that yields no cached set.
struct StoredText {
    const char* name;
    QVariant attributes;  // the column before the save
};

// Saves over a column that cannot be read as an attribute set.
class SaveOverUnreadableCache : public StoreTest, public testing::WithParamInterface<StoredText> {};

// Saves twice: first without a model, which must not touch the column, then with one, which must
// replace the unreadable content.
TEST_P(SaveOverUnreadableCache, StillSavesAndStoresTheModel)
{
    const QString id = QStringLiteral("WY01");
    await(repository.saveDevice(id, std::nullopt, QStringLiteral("n"), true, false));
    await(database.database().execute(QStringLiteral("UPDATE devices SET attributes = ?"), {GetParam().attributes}));
    clock.advance(kLater);

    await(repository.saveDevice(id, std::nullopt, QStringLiteral("n"), true, false,
                          {QStringLiteral("127.0.0.8"), std::nullopt, std::nullopt}));
    EXPECT_EQ(row(id).value("attributes"), GetParam().attributes) << "no model: the column is left alone";
    await(repository.saveDevice(id, std::nullopt, QStringLiteral("n"), true, false, {std::nullopt, kT8L, std::nullopt}));

    EXPECT_EQ(row(id).value("ip_address").toString(), QStringLiteral("127.0.0.8"));
    // Both saves ask for the last-seen update and run after the advance, so unreadable attributes
    // did not hold back the other columns.
    EXPECT_EQ(row(id).value("last_seen_time").toLongLong(), kT0 + kLater);
    const auto cached = await(repository.getCachedDeviceAttribute(id));
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->model, kT8L);
}

// The third text lacks its closing brace, while the last two are valid JSON but not objects.
INSTANTIATE_TEST_SUITE_P(Texts, SaveOverUnreadableCache,
                         testing::Values(StoredText{"null", QVariant()}, StoredText{"empty", QString()},
                                         StoredText{"notJson", QStringLiteral("{\"model\": \"M7\"")},
                                         StoredText{"array", QStringLiteral("[1]")},
                                         StoredText{"text", QStringLiteral("\"M7\"")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, RowThatDoesNotConvertFailsTheRead)
{
    await(repository.saveDevice(QStringLiteral("WY01"), std::nullopt, QStringLiteral("n"), true, false));
    // SQLite keeps text in an integer column when it cannot convert it, so the bad value really
    // gets stored.
    await(database.database().execute(QStringLiteral("UPDATE devices SET port = 'eighty'")));
    // A damaged row is reported by an exception, unlike a missing one, which gives no value. The
    // damage must not affect looking up another id.
    EXPECT_THROW(await(repository.getSavedDeviceById(QStringLiteral("WY01"))), client::JsonError);
    EXPECT_FALSE(await(repository.getSavedDeviceById(QStringLiteral("other"))).has_value());
}

TEST_F(StoreTest, DeleteLogsTheCountAndKeepsTheFolders)
{
    await(repository.saveDevice(QStringLiteral("WY01"), std::nullopt, QStringLiteral("n"), true, false));
    // The repository does not make this folder on its own in this test, so it is created here to
    // see whether the delete leaves it.
    QDir().mkpath(paths.getDatabasePath(QStringLiteral("WY01")));
    await(repository.deleteDevice(QStringLiteral("WY01")));
    EXPECT_FALSE(await(repository.getSavedDeviceById(QStringLiteral("WY01"))).has_value());
    // The number in this message is the count of removed rows, not the device's id, which is WY01.
    EXPECT_TRUE(logs.texts().contains(QStringLiteral("Device deleted with id: 1"))) << logs.joined().toStdString();
    EXPECT_TRUE(QDir(paths.getDatabasePath(QStringLiteral("WY01"))).exists());
}

// The parameter is the version number stamped on the old file.
class OldFile : public StoreTest, public testing::WithParamInterface<int> {};

// Builds an old main.db by hand, then uses the repository as usual and checks the layout through
// what it can store.
TEST_P(OldFile, UpgradeAddsTheMissingColumns)
{
    const int version = GetParam();
    // "main.db" as an early version wrote it: no cloud id, pin, cache or create time.
    {
        // The path must be the one the fixture's database uses, and the file must be complete and
        // closed before the first repository call.
        QDir().mkpath(temp.roots.appSupport + "/databases");
        SQLite::Database old((temp.roots.appSupport + "/databases/main.db").toStdString(),
                             SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        old.exec("CREATE TABLE devices (device_id TEXT PRIMARY KEY, name TEXT NOT NULL, ip_address TEXT,"
                 " port INTEGER, last_seen_time INTEGER NOT NULL)");
        // The last value is last_seen_time, the only time this layout records.
        old.exec("INSERT INTO devices VALUES ('OLD1', 'old', '127.0.0.3', 9999, 1600000000000)");
        old.exec("PRAGMA user_version = " + std::to_string(version));
    }

    // Writes an entity id and a model, which need columns the old table lacks. Both update flags
    // are false, so the old name and time stay.
    await(repository.saveDevice(QStringLiteral("OLD1"), QStringLiteral("E9"), QStringLiteral("x"), false, false,
                          {std::nullopt, QStringLiteral("M7"), std::nullopt}));
    await(repository.saveDevice(QStringLiteral("NEW1"), std::nullopt, QStringLiteral("new"), true, false));

    // From version 2 the upgrade is logged. With version 0 nothing is logged, yet the columns are
    // still added and the file ends at version 4.
    EXPECT_EQ(logs.contains(QStringLiteral("Upgrading database from version %1 to 4").arg(version)), version > 0);
    EXPECT_EQ(await(database.database().userVersion()), 4);
    const auto old = await(repository.getSavedDeviceById(QStringLiteral("OLD1")));
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->entityUuid, QStringLiteral("E9"));
    EXPECT_EQ(old->attributes->model, QStringLiteral("M7"));
    // The old row had no create time, so it takes its last-seen time, while the row added
    // afterwards gets the clock's.
    EXPECT_EQ(old->createTime, 1600000000000);
    EXPECT_EQ(await(repository.getSavedDeviceById(QStringLiteral("NEW1")))->createTime, kT0);
}

// 0: a file that holds the table but no version.
INSTANTIATE_TEST_SUITE_P(Versions, OldFile, testing::Values(2, 0));

TEST_F(StoreTest, GetDeviceAttributesMergesAndCaches)
{
    // The row has to exist first, because attributes are not cached for an unknown device.
    await(repository.saveDevice(QStringLiteral("WY01"), std::nullopt, QStringLiteral("n"), true, false));
    // The attributes arrive in two halves. deviceId comes back as wyID, and the model is present
    // in the shared half alone.
    instrument.clientAttributes = Json{{"deviceId", "WY01"}, {"deviceName", "bridge"}};
    instrument.sharedAttributes = Json{{"model", "M9L"}, {"captureNum", 5}};

    const WyDeviceAttribute got = support::await(repository.getDeviceAttributes(QStringLiteral("WY01")));
    EXPECT_EQ(got.wyID, QStringLiteral("WY01"));
    EXPECT_EQ(got.model, QStringLiteral("M9L")) << "a client half without a model keeps the shared one";
    EXPECT_EQ(got.captureNum, 5);
    // The merged set, not one of the halves, must be what ends up in the cache.
    EXPECT_EQ(await(repository.getCachedDeviceAttribute(QStringLiteral("WY01")))->toJson(), got.toJson());
}

// A getAttribute reply that cannot give a usable attribute set.
struct RequestFailure {
    const char* name;
    support::FakeResponse response;
};

// Runs the attribute request against one bad reply at a time.
class DeviceAttributesFailure : public StoreTest, public testing::WithParamInterface<RequestFailure> {};

// Whatever the cause, the caller sees one exception type with one prefix.
TEST_P(DeviceAttributesFailure, BecomesARequestError)
{
    instrument.onRpc(QStringLiteral("getAttribute"), GetParam().response);
    const auto failure = support::failureOf<client::ApiException>(repository.getDeviceAttributes(QStringLiteral("WY01")));
    ASSERT_TRUE(failure);
    const QString text = failure->message();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Request error: "))) << failure->what();
    // The prefix "Request error: " is 15 characters long, so mid(15) leaves just the cause.
    EXPECT_TRUE(logs.contains(text.mid(15))) << "the cause is logged";
}

// A success code without data, a shared half with a value that does not convert, an HTTP error,
// and a connection that ends without a reply.
INSTANTIATE_TEST_SUITE_P(
    Replies, DeviceAttributesFailure,
    testing::Values(RequestFailure{"noData", support::FakeResponse::json(Json{{"code", "200"}, {"msg", "success"}})},
                    RequestFailure{"badShared", support::FakeResponse::json(
                                                    Json{{"code", "200"}, {"data", {{"client", {{"deviceId", "A"}}}, {"shared", {{"ae", 1}}}}}})},
                    RequestFailure{"status500", support::FakeResponse::json(Json{{"msg", "down"}}, 500)},
                    RequestFailure{"dropped", support::FakeResponse::drop()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, SaveDeviceAttributesSendsTheMap)
{
    // True means the instrument accepted the change. The map must arrive as the request's params
    // with nothing added.
    EXPECT_TRUE(support::await(repository.saveDeviceAttributes(Json{{"showTs", false}})));
    const auto calls = instrument.rpcCalls(QStringLiteral("wySetAttributes"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().params, (Json{{"showTs", false}}));
    EXPECT_TRUE(logs.contains(QStringLiteral(R"(saveDeviceAttributes-request: {"method":"wySetAttributes","params":{"showTs":false}})")));

    // A reply that does not meet the call's rule is a refusal, reported false.
    instrument.onRpc(QStringLiteral("wySetAttributes"), support::FakeResponse::json(Json{{"code", "0"}, {"msg", "ok"}}));
    // Code "0" does not count as success here, even with the message "ok".
    EXPECT_FALSE(support::await(repository.saveDeviceAttributes(Json{{"showTs", true}})));

    instrument.onRpc(QStringLiteral("wySetAttributes"), support::FakeResponse::drop());
    // Without any reply the outcome is unknown, so the call throws the transport's error and does
    // not return false.
    EXPECT_TRUE(support::failureOf<client::TransportError>(repository.saveDeviceAttributes(Json{{"showTs", true}})));
}

// Leaves out pixelPosition on purpose. Separate calls build equal values, so a test may call it
// once to send and again to compare.
client::FactoryCalibration calibration()
{
    return client::FactoryCalibration::fromJson(Json::parse(R"({"cameraId": 0, "isCalibrated": false, "ts": 0,
        "targetModel": "K6-FW8H360N2Q", "actualMeasureDistance": 20, "roi": {"x": 1, "y": 2, "width": 3, "height": 4},
        "focalLength": 25})"));
}

// A refusal inside the reply body is handed back as it is, so the caller has to look at the code
// and msg. It is not turned into an exception.
TEST_F(StoreTest, FactoryCalibrationReturnsTheReplyUnjudged)
{
    instrument.onRpc(QStringLiteral("wyFactoryCalibration"), support::FakeInstrument::refusal("500", QStringLiteral("busy")));
    const Json body = support::await(repository.startFactoryCalibration(calibration()));
    EXPECT_EQ(body.at("msg"), "busy");
    const auto calls = instrument.rpcCalls(QStringLiteral("wyFactoryCalibration"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().params, calibration().toMap());
    // The omitted position is sent as an explicit null. at() would throw if the key were missing.
    EXPECT_TRUE(calls.first().params.at("pixelPosition").is_null());
}

// A failed calibration request and the exact message expected from it.
struct CalibrationFailure {
    const char* name;
    support::FakeResponse response;
    bool local;  // false: no address and no cloud route
    const char* text;
};

// Runs the calibration request through one failure at a time.
class FactoryCalibrationFailure : public StoreTest, public testing::WithParamInterface<CalibrationFailure> {};

TEST_P(FactoryCalibrationFailure, CarriesTheRpcFailureText)
{
    const CalibrationFailure& c = GetParam();
    instrument.onRpc(QStringLiteral("wyFactoryCalibration"), c.response);
    // Clearing the base address leaves the client without a way to send, so the scripted reply is
    // never used.
    if (!c.local)
        api.rebase(QString());
    const auto failure = support::failureOf<client::ApiException>(repository.startFactoryCalibration(calibration()));
    ASSERT_TRUE(failure);
    // Compared in full, because this call passes the failure's text on without the prefix that
    // getDeviceAttributes adds.
    EXPECT_EQ(failure->message(), QString::fromUtf8(c.text));
}

// The msg field is preferred. A JSON body without one is shown whole, with unquoted keys, so
// {"code": 1} reads {code: 1}. Plain text is used as it came, and with no route the text comes
// from the client.
INSTANTIATE_TEST_SUITE_P(
    Failures, FactoryCalibrationFailure,
    testing::Values(
        CalibrationFailure{"bodyMsg", support::FakeResponse::json(Json{{"code", "500"}, {"msg", "lens cap on"}}, 500), true,
                           "lens cap on"},
        CalibrationFailure{"bodyWithoutMsg", support::FakeResponse::json(Json{{"code", 1}}, 500), true, "{code: 1}"},
        CalibrationFailure{"plainTextBody", support::FakeResponse::text("overloaded", 503), true, "overloaded"},
        CalibrationFailure{"noTransport", support::FakeResponse::json(Json::object()), false,
                           "Exception: 没有可用的连接方式"}),
    [](const auto& info) { return std::string(info.param.name); });

// With no body to quote, the wording depends on the transport. The test therefore asks only for
// some text without the "Request error" prefix.
TEST_F(StoreTest, FactoryCalibrationWithoutAReplyBodyGivesTheFailuresMessage)
{
    instrument.onRpc(QStringLiteral("wyFactoryCalibration"), support::FakeResponse::drop());
    const auto failure = support::failureOf<client::ApiException>(repository.startFactoryCalibration(calibration()));
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->message().isEmpty());
    EXPECT_FALSE(failure->message().contains(QStringLiteral("Request error")));
}

}  // namespace
