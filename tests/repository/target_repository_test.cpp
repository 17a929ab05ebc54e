/*
 * Runs a target store against a fake instrument and a real cache file, and checks three views of
 * each outcome: the requests the instrument received, the scripted pan/tilt calls, and the rows
 * left in the file. Cases usually fill the cache with seedCache, which goes through an ordinary
 * load, then call the store and read back with cachedIds. Where the layout matters, raw SQL goes
 * through the store's own database handle, or straight into the file before the store first opens
 * it. The device model decides whether the pan/tilt path is taken, so the cases that need that
 * path set a model first.
 */
#include "target_store_fixture.h"

#include "base/json.h"
#include "instrument/rpc/common/api_exception.h"
#include "store/target_rows.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>

namespace {

using client::Json;
using client::Target;
using support::await;
using support::failureOf;

// Adds views below the store's interface: the file's place on disk, its raw rows, and the ids sent
// in addTarget calls.
class TargetStore : public TargetStoreTest {
protected:
    // Has to name the very file the store opens, because OlderFile writes an old layout there
    // before the store's first access.
    QString filePath() { return QDir(paths.getDatabasePath(QString::fromLatin1(kDevice))).filePath("target.db"); }

    // Raw rows of the file, columns by name.
    QList<QVariantMap> rows()
    {
        // Ordering by rowid gives insertion order, so rows().first() is the earliest row still
        // stored.
        return await(store.database(QString::fromLatin1(kDevice)).query("SELECT * FROM target ORDER BY rowid"));
    }
    QStringList addedIds()
    {
        QStringList out;
        for (const auto& call : instrument.rpcCalls("addTarget"))
            out << (call.params.contains("targetId") ? client::qs(call.params["targetId"].get<std::string>()) : "<none>");
        return out;
    }
};

// Every field the row keeps comes back as it was written.
TEST_F(TargetStore, RowReadsBackWhatWasWritten)
{
    // Fills the optional fields too, so that a column missing from either the write or the read
    // shows up as a difference.
    Target t = target("7", "bridge pier");
    t.cameraId = 1;
    t.basePoint = true;
    t.skipMeasurement = true;
    t.selfAdaption = true;
    t.heightDiff = -0.25;
    t.refPoint = client::PixelPosition{10.5, 20.25, 3.0};
    t.targetModel = "K6";
    t.wyCameraExposure = "High";
    t.initTs = 1'700'000'000'123;
    t.cruisingPath = 2;
    t.cruisingPoint = 3;
    t.traRoi = client::ROI{1, 2, 3, 4, 1, 1};
    t.transitionRelation = std::vector<qint64>{4, 5};
    t.irAutoPolicy = client::IrAutoPolicy{0.5, client::IrRecoveryClass::auxiliary};
    t.role = "RP";
    t.linkId = "3";
    // The store answers with an optional error, so an empty result means the save went through.
    ASSERT_FALSE(await(store.saveTarget(t)));

    const auto cached = await(store.getTargetsCache());
    ASSERT_TRUE(cached);
    ASSERT_EQ(cached->size(), 1);
    const Target& back = cached->first();
    // Comparing the dumps covers whatever convertToJson writes in one step. A field it left out
    // would go unnoticed, hence the direct checks on refPoint and initTs.
    EXPECT_EQ(client::json::dump(back.convertToJson()), client::json::dump(t.convertToJson()));
    ASSERT_TRUE(back.refPoint);
    EXPECT_EQ(back.refPoint->x, 10.5);
    EXPECT_EQ(back.refPoint->y, 20.25);
    EXPECT_EQ(back.initTs, t.initTs);

    // These columns were not set above. The clock never moves in this test, so last_update_ts must
    // equal its current time exactly, while created_time stays 0.
    const QVariantMap row = rows().first();
    EXPECT_EQ(row["pwm"].toInt(), 5000);
    EXPECT_EQ(row["brightness_thr"].toInt(), 225);
    EXPECT_EQ(row["created_time"].toLongLong(), 0);
    EXPECT_EQ(row["last_update_ts"].toLongLong(), clock.nowMs());
    EXPECT_TRUE(row["normal_angle"].isNull());
}

TEST_F(TargetStore, TargetWithoutDistanceOrReferenceIsCached)
{
    // target() supplies a distance of 12.5, so it has to be reset to get the case without one.
    Target t = target("1");
    t.actualMeasureDistance.reset();
    ASSERT_FALSE(await(store.saveTarget(t)));
    const auto cached = await(store.getTargetsCache());
    ASSERT_TRUE(cached && cached->size() == 1);
    EXPECT_FALSE(cached->first().actualMeasureDistance);
    EXPECT_FALSE(cached->first().refPoint);
    EXPECT_FALSE(cached->first().heightDiff);
    // A missing reference point is stored as the JSON text "null", not as SQL NULL, which would
    // read as an empty string here.
    EXPECT_EQ(rows().first()["ref_point"].toString(), "null");
}

TEST_F(TargetStore, UnreadableRowGivesNoCache)
{
    seedCache(Json::array({targetJson("1")}));
    // Spoils the column in place after a good load, so the failure can come only from reading the
    // row.
    await(store.database(kDevice).execute("UPDATE target SET roi = 'not json'"));
    // No value at all is expected, which differs from an empty list: one unreadable row makes the
    // whole cache unavailable.
    EXPECT_FALSE(cachedIds());
    EXPECT_TRUE(logs.contains("无法找到缓存数据:"));
}

// A past layout of the file, together with the version number stamped on it.
struct OldFile {
    const char* name;
    int version;
    const char* table;  // the table as that version made it
};

// Runs the upgrade once for each past layout.
class OlderFile : public TargetStore, public testing::WithParamInterface<OldFile> {};

TEST_P(OlderFile, IsBroughtToTheCurrentLayoutKeepingItsRows)
{
    // SQLite creates the file but not its folder. The inner block closes this connection before
    // the store opens the same file.
    QDir().mkpath(QFileInfo(filePath()).path());
    {
        SQLite::Database old(filePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        old.exec(GetParam().table);
        // Names columns that both old layouts have, so one statement serves version 1 and version
        // 5.
        old.exec("INSERT INTO target (target_id, camera_id, name, roi, target_model, actual_measure_distance, pwm,"
                 " ref_point, base_point, skip_measurement, camera_exposure, brightness_thr, init_ts, created_time,"
                 " last_update_ts, self_adaption) VALUES ('9', 0, 'old', '{\"x\":0,\"y\":0,\"width\":60,\"height\":45,"
                 "\"factorX\":1,\"factorY\":1}', 'K6', 3.5, 5000, 'null', 0, 0, 'Middle', 225, 0, 0, 0, 0)");
        old.exec("PRAGMA user_version = " + std::to_string(GetParam().version));
    }
    // The store's first access to the file happens here, so this read also triggers the upgrade,
    // and the old row must survive it.
    EXPECT_EQ(cachedIds(), QStringList{"9:old"});

    const auto columns = await(store.database(kDevice).query("PRAGMA table_info(target)"));
    QStringList names;
    for (const auto& c : columns) {
        names << c["name"].toString();
        // Both old layouts declare this column NOT NULL. The current one must allow NULL, or the
        // save without a distance further down would be refused.
        if (c["name"] == "actual_measure_distance")
            EXPECT_EQ(c["notnull"].toInt(), 0);
    }
    // Compares the last seven columns by name and order. Version 1 has none of them and version 5
    // has them all, yet both must end up the same.
    const QStringList later{"cruising_path", "cruising_point", "tra_roi", "transition_relation",
                            "role",          "link_id",        "ir_auto_policy"};
    EXPECT_EQ(names.mid(names.size() - later.size()), later);
    EXPECT_EQ(await(store.database(kDevice).userVersion()), client::kTargetSchemaVersion);

    // Writes through the upgraded table with the one value the old layouts would have rejected,
    // then checks that the new row follows the old one.
    Target t = target("10");
    t.actualMeasureDistance.reset();
    ASSERT_FALSE(await(store.saveTarget(t)));
    EXPECT_EQ(cachedIds(), (QStringList{"9:old", "10:t"}));
}

// Ends at height_diff, with no cruise, role, link or policy columns.
constexpr const char* kVersion1 =
    "CREATE TABLE target (target_id varchar NOT NULL PRIMARY KEY, camera_id INTEGER NOT NULL, name varchar NOT NULL,"
    " roi varchar NOT NULL, target_model varchar NOT NULL, actual_measure_distance float NOT NULL,"
    " pwm integer DEFAULT 0 NOT NULL, ref_point json_text, base_point boolean DEFAULT FALSE NOT NULL,"
    " skip_measurement boolean DEFAULT FALSE NOT NULL, camera_exposure varchar DEFAULT 'Middle' NOT NULL,"
    " brightness_thr integer DEFAULT 225 NOT NULL, init_ts bigint DEFAULT 0 NOT NULL, created_time bigint NOT NULL,"
    " last_update_ts bigint NOT NULL, self_adaption boolean DEFAULT false, normal_angle float, height_diff float)";
// Drops the closing parenthesis of the version 1 text and appends the seven later columns. The
// string lives as long as the program, so the c_str() pointer handed to the cases stays valid.
const std::string kVersion5 = std::string(kVersion1).erase(std::string(kVersion1).size() - 1)
    + ", cruising_path INTEGER, cruising_point INTEGER, tra_roi varchar, transition_relation varchar, role varchar,"
      " link_id varchar, ir_auto_policy varchar)";

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores, and it must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Versions, OlderFile,
                         testing::Values(OldFile{"version1", 1, kVersion1}, OldFile{"version5", 5, kVersion5.c_str()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TargetStore, LoadReplacesTheCacheAndTheLastDuplicateWins)
{
    // Target 1 is missing from the next list and must vanish, while target 2 is there under
    // another name.
    seedCache(Json::array({targetJson("1", "gone"), targetJson("2", "old")}));
    Json withoutDistance = targetJson("3", "far");
    withoutDistance["actualMeasureDistance"] = nullptr;
    // Sends id 2 twice, around a target whose distance is null.
    instrument.targets = Json::array({targetJson("2", "first"), withoutDistance, targetJson("2", "second")});

    const QList<Target> loaded = await(store.loadTargets());

    EXPECT_EQ(loaded.size(), 3);  // the instrument's list as it came
    // The second "2" displaces the first and takes the later position, so the stored order is 3
    // and then 2, not 2 and then 3.
    EXPECT_EQ(cachedIds(), (QStringList{"3:far", "2:second"}));
}

TEST_F(TargetStore, FailedReplacementEmptiesTheCache)
{
    seedCache(Json::array({targetJson("1", "stale")}));
    // The trigger makes the insert of 'bad' fail inside the database, after the instrument has
    // already answered.
    await(store.database(kDevice).execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON target WHEN NEW.target_id = 'bad' BEGIN SELECT RAISE(ABORT, 'no'); END"));
    instrument.targets = Json::array({targetJson("2"), targetJson("bad")});

    // The caller still gets both targets, because the failed cache write does not fail the load.
    EXPECT_EQ(await(store.loadTargets()).size(), 2);
    // The cache must be readable and empty: neither the stale "1" nor the half-written "2" may
    // remain.
    EXPECT_EQ(cachedIds(), QStringList()) << logs.texts().join("\n").toStdString();
}

// The ids already on the instrument, and the id a new target without one should get.
struct Numbering {
    const char* name;
    std::vector<const char*> existing;
    const char* expected;
};

class PanTiltNumbering : public TargetStore, public testing::WithParamInterface<Numbering> {};

TEST_P(PanTiltNumbering, AnEmptyIdBecomesTheNextFreeNumber)
{
    // With model M7 the store picks the id itself. The existing targets are placed on the
    // instrument without being loaded into the cache, so the number has to come from the
    // instrument's list.
    setModel("M7");
    Json existing = Json::array();
    for (const char* id : GetParam().existing)
        existing.push_back(targetJson(id));
    instrument.targets = existing;

    ASSERT_FALSE(await(store.saveTarget(target(""))));

    // A gap is not filled: 1, 2 and 4 give 5, not 3. With no targets the numbering starts at 1.
    EXPECT_EQ(addedIds(), QStringList{GetParam().expected});
    EXPECT_TRUE(cachedIds()->contains(QString::fromLatin1(GetParam().expected) + ":t"));
}

INSTANTIATE_TEST_SUITE_P(Lists, PanTiltNumbering,
                         testing::Values(Numbering{"gap", {"1", "2", "4"}, "5"}, Numbering{"full", {"1", "2", "3"}, "4"},
                                         Numbering{"none", {}, "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// No model is set, so the fake's default profile applies. The request goes out without an id, and
// since the store picked none, it adds no row under an empty id.
TEST_F(TargetStore, FixedInstrumentLeavesNumberingToItAndTheCacheAlone)
{
    seedCache(Json::array({targetJson("1")}));
    EXPECT_FALSE(await(store.saveTarget(target(""))));
    EXPECT_EQ(addedIds(), QStringList{"<none>"});
    EXPECT_EQ(cachedIds(), QStringList{"1:t"});
    EXPECT_TRUE(panTilt.placements.isEmpty());
}

TEST_F(TargetStore, RefusedPlacementOnSaveStillCachesTheTarget)
{
    setModel("M7");
    // Makes the scripted pan/tilt refuse, after the instrument itself has accepted the target.
    panTilt.placementAnswer = client::ApiError{QStringLiteral("point full")};
    Target t = target("6");
    t.cruisingPath = 1;
    t.cruisingPoint = 2;
    t.role = "RP";

    const auto result = await(store.saveTarget(t));

    // The refusal comes back as a value and is not thrown.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->message, QStringLiteral("point full"));
    ASSERT_EQ(panTilt.placements.size(), 1);
    EXPECT_EQ(panTilt.placements[0], (client::TargetCruisePlacement{1, 2, {"6"}, QStringLiteral("6")}));
    // The instrument holds the target by now, so the row is kept despite the refusal. An update
    // behaves differently: there a refused placement leaves the old row.
    EXPECT_EQ(cachedIds(), QStringList{"6:t"});
}

// One update: the model, the pan/tilt answer, and the name row 1 should have afterwards.
struct UpdateCase {
    const char* name;
    const char* model;  // of the holder's attribute set
    bool placementRefused;
    bool roleSent;
    const char* cachedName;
};

class UpdateTarget : public TargetStore, public testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateTarget, ChangesTheInstrumentThenTheCache)
{
    const UpdateCase& c = GetParam();
    // The model goes into the device's held attributes here, not into the instrument's profile as
    // setModel does.
    client::WyDeviceAttribute attribute;
    attribute.model = c.model;
    device.add(client::UpdateDeviceAttributes{attribute});
    seedCache(Json::array({targetJson("1", "old"), targetJson("2", "other")}));
    // An error without a message still counts as a refusal, since its presence is what matters.
    if (c.placementRefused)
        panTilt.placementAnswer = client::ApiError{};
    Target changed = target("1", "new");
    // Path 0 is a real position. The refused case can report an error only if a placement is sent
    // for it, so zero must not be taken as unset.
    changed.cruisingPath = 0;
    changed.cruisingPoint = 4;

    const auto result = await(store.updateTarget(changed));

    // setTarget goes out once in every case, even when the placement is refused. The refusal stops
    // the steps after it: no role call, and row 1 keeps its old name.
    EXPECT_EQ(result.has_value(), c.placementRefused);
    EXPECT_EQ(instrument.rpcCalls("setTarget").size(), 1);
    EXPECT_EQ(panTilt.roles.size(), c.roleSent ? 1 : 0);
    EXPECT_EQ(cachedIds(), (QStringList{QStringLiteral("1:") + c.cachedName, "2:other"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateTarget,
                         testing::Values(UpdateCase{"panTilt", "M7", false, true, "new"},
                                         UpdateCase{"fixed", "P4", false, false, "new"},
                                         UpdateCase{"refusedPlacement", "M7", true, false, "old"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TargetStore, DeleteRemovesExactlyTheGivenRows)
{
    Json five = Json::array();
    for (const char* id : {"1", "2", "3", "4", "5"})
        five.push_back(targetJson(id));
    seedCache(five);

    // Removes one row from the middle and one from the end, so the order of the rest is checked
    // too.
    await(store.deleteTargets({"3", "5"}));
    EXPECT_EQ(cachedIds(), (QStringList{"1:t", "2:t", "4:t"}));

    // An empty list must remove nothing, rather than being read as no restriction.
    await(store.deleteTargets({}));
    EXPECT_EQ(cachedIds()->size(), 3);

    // The instrument is asked first, so when it refuses, the cached rows stay.
    instrument.onRpc("deleteTarget", support::FakeInstrument::refusal("500", "busy"));
    EXPECT_TRUE(failureOf<client::RpcRefusedError>(store.deleteTargets({"1"})));
    EXPECT_EQ(cachedIds()->size(), 3);
}

// A scripted reply for one method, and the start of the message it should produce.
struct FailureCase {
    const char* name;
    const char* method;
    support::FakeResponse reply;
    const char* message;
};

class InstrumentFailure : public TargetStore, public testing::WithParamInterface<FailureCase> {};

// Each operation that calls the instrument fails with the reply's own words.
TEST_P(InstrumentFailure, FailsWithTheRpcFailureText)
{
    const FailureCase& c = GetParam();
    // Seeding calls getTargets itself, so it has to come before the failing reply is scripted.
    seedCache(Json::array({targetJson("1")}));
    instrument.onRpc(c.method, c.reply);
    const QString method = QString::fromLatin1(c.method);

    std::optional<client::ApiException> failure;
    // Picks the store operation that sends the scripted method. The last branch stands for
    // initRefTargets.
    if (method == "getTargets")
        failure = failureOf<client::ApiException>(store.loadTargets());
    else if (method == "addTarget")
        failure = failureOf<client::ApiException>(store.saveTarget(target("2")));
    else if (method == "setTarget")
        failure = failureOf<client::ApiException>(store.updateTarget(target("1", "new")));
    else
        failure = failureOf<client::ApiException>(store.initializeTarget(client::rpcRequest("initRefTargets", {})));

    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->message().startsWith(QString::fromUtf8(c.message))) << failure->message().toStdString();
    EXPECT_EQ(cachedIds(), QStringList{"1:t"});  // a failed call leaves the cache alone
}

// A JSON error body yields its msg and a plain body its own text. The array reply holds no words
// to quote, so its message names the wrong shape instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstrumentFailure,
    testing::Values(FailureCase{"loadHttp500", "getTargets", support::FakeResponse::json({{"msg", "busy"}}, 500), "busy"},
                    FailureCase{"loadBodyText", "getTargets", support::FakeResponse::text("gateway down", 502),
                                "gateway down"},
                    FailureCase{"saveRefused", "addTarget", support::FakeInstrument::refusal("500", "no room"),
                                "no room"},
                    FailureCase{"updateRefused", "setTarget", support::FakeInstrument::refusal("400", "bad roi"),
                                "bad roi"},
                    FailureCase{"initializeNotAnObject", "initRefTargets", support::FakeResponse::json(Json::array()),
                                "reply body: expected object"},
                    FailureCase{"initializeRefused", "initRefTargets", support::FakeInstrument::refusal("500", "no light"),
                                "no light"}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole body comes back, envelope included, so the caller reads its result under "data". The
// prepared parameters reach the instrument unchanged.
TEST_F(TargetStore, PreparedRequestsReturnTheReplyBody)
{
    instrument.onRpc("wyTest", [&](const support::RpcCall&) { return instrument.ok({{"queued", true}}); });
    const Json body = await(store.wyTestTarget(client::rpcRequest("wyTest", {{"cameraTargets", Json::array()}})));
    EXPECT_EQ(body["data"]["queued"], true);
    EXPECT_EQ(instrument.rpcCalls("wyTest").first().params, (Json{{"cameraTargets", Json::array()}}));
}

}  // namespace
