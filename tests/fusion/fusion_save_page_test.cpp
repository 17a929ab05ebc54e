// The fusion editor as the user drives it: the devices offered, the target lists of
// the chosen devices, the pairs and their inputs, and the save of the relation.

#include "fusion_fixture.h"

#include <QCheckBox>

#include <cmath>
#include <limits>

namespace fusiontest {
namespace {

using client::Json;

TEST_F(FusionFixture, OffersEveryModelDeviceByNameAndPreselectsTheCurrentInstrument)
{
    // Goes before open(), as the page works from this row; with no argument it leads to
    // kCurrentCloudId, seen below as the preselected master.
    saveRow();
    open();
    ASSERT_TRUE(devicesLoaded());
    const auto& options = model().deviceOptions();
    ASSERT_EQ(options.size(), kOfferedCloudDevices + 1);
    QStringList names;
    for (const auto& option : options)
        names << option.name;
    QStringList sorted = names;
    // Sorting a copy of the page's own list checks the order without listing names. The sort is
    // stable and ignores case, so names that differ in nothing but case keep the page's order and
    // cannot fail the test.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    EXPECT_EQ(names, sorted);
    EXPECT_FALSE(names.contains(deviceName(1))) << "t8l is not a model key";
    EXPECT_FALSE(names.contains(deviceName(3))) << "wy is not a model key";
    EXPECT_TRUE(names.contains(deviceName(2)));
    EXPECT_TRUE(names.contains(QStringLiteral("Pier instrument"))) << "the current instrument, whatever its type";

    QList<support::RecordedRequest> queries = requests("POST", QStringLiteral("/api/entitiesQuery/find"));
    // The login's own query, for the system dictionaries, is not the page's.
    queries.removeIf([](const support::RecordedRequest& r) { return r.json()["entityFilter"]["type"] == "assetType"; });
    ASSERT_EQ(queries.size(), 3);
    for (int n = 0; n < 3; ++n) {
        const Json link = queries.at(n).json()["pageLink"];
        EXPECT_EQ(link["page"], n);
        EXPECT_EQ(link["pageSize"], 50);
        EXPECT_EQ(link["sortOrder"]["key"]["key"], "name");
        EXPECT_EQ(link["sortOrder"]["direction"], "ASC");
    }
    EXPECT_EQ(queries.first().json()["entityFilter"]["entityType"], "DEVICE");

    EXPECT_EQ(model().masterDeviceId(), std::optional<QString>(kCurrentCloudId));
    EXPECT_FALSE(model().slaveDeviceId().has_value());
    EXPECT_EQ(find<QPushButton>("masterDevice")->toolTip(), QStringLiteral("Pier instrument"));
    EXPECT_EQ(find<QPushButton>("slaveDevice")->toolTip(), QStringLiteral("Select slave device"));
    EXPECT_EQ(hint(), QStringLiteral("Select master and slave devices first"));
    EXPECT_EQ(find<QLineEdit>("heightDiff")->text(), QStringLiteral("0"));
    EXPECT_EQ(find<QLineEdit>("window")->text(), QStringLiteral("3000"));
    // Enabled although no slave is chosen: what is missing is told after the press, not by a grey
    // button.
    EXPECT_TRUE(find<QPushButton>("save")->isEnabled());
}

// An absent or blank entityUuid stands for an instrument with no cloud device; lookupFails is the
// case where the id is there but the cloud answers with an error.
struct CurrentCase {
    const char* name;
    std::optional<QString> entityUuid;
    bool lookupFails;
};

// Takes WithParamInterface and not TestWithParam, which would bring in a second testing::Test base
// beside the fixture's.
class CurrentInstrument : public FusionFixture, public testing::WithParamInterface<CurrentCase> {};

TEST_P(CurrentInstrument, WithoutItsCloudDeviceTheFirstByNameIsMaster)
{
    saveRow(GetParam().entityUuid);
    // The failure is tied to the device's own path, so the list query still succeeds and the page
    // has devices to offer.
    if (GetParam().lookupFails)
        cloud.failNext("GET", QStringLiteral("/api/device/") + kCurrentCloudId,
                       support::FakeCloud::errorReply(500, 2, QStringLiteral("boom")), 3);
    open();
    ASSERT_TRUE(devicesLoaded());
    EXPECT_EQ(model().deviceOptions().size(), kOfferedCloudDevices);
    // With no current instrument to preselect, the first device of the sorted list takes its
    // place, and the option count lacks the extra one.
    EXPECT_EQ(model().masterDeviceId(), std::optional<QString>(deviceId(0)));
    // Logged just when the lookup failed; a missing or blank id is a normal state and writes no
    // such line.
    EXPECT_EQ(logs.contains(QStringLiteral("加载当前设备失败(deviceUuid=c-current): ")), GetParam().lookupFails);
    EXPECT_EQ(toast(), QString());
}

INSTANTIATE_TEST_SUITE_P(Rows, CurrentInstrument,
                         testing::Values(CurrentCase{"noCloudId", std::nullopt, false},
                                         CurrentCase{"blankCloudId", QStringLiteral("  "), false},
                                         CurrentCase{"lookupFails", kCurrentCloudId, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FusionFixture, AFailedPageShowsTheFailureAndKeepsTheScreenUsable)
{
    saveRow();
    cloud.failNext("POST", QStringLiteral("/api/entitiesQuery/find"),
                   support::FakeCloud::errorReply(500, 2, QStringLiteral("down")));
    open();
    ASSERT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), QStringLiteral("Failed to load device list"));
    // Must be cleared after a failure too, or the press below would be refused as still loading.
    EXPECT_FALSE(model().loadingDevices());
    EXPECT_TRUE(logs.contains(QStringLiteral("加载设备列表失败: ")));
    pick("masterDevice", 0);
    EXPECT_EQ(toast(), QStringLiteral("No available devices"));
    EXPECT_TRUE(dialogs.pickers.isEmpty());
}

// The targets card tells, in this order, what is missing before pairs can be made.
TEST_F(FusionFixture, TargetHintsAndTheLoadingRefusal)
{
    saveRow(std::nullopt);
    // Slowed so that the loading state lasts long enough to be seen and pressed against.
    cloud.slowDown(QStringLiteral("/api/entitiesQuery/find"), 300);
    open();
    ASSERT_TRUE(support::waitUntil([&] { return model().loadingDevices(); }));
    EXPECT_EQ(find<QPushButton>("masterDevice")->toolTip(), QStringLiteral("Loading devices..."));
    EXPECT_FALSE(find<QPushButton>("save")->isEnabled());
    // While loading, a press is answered with a message and must not open a picker, whose rows
    // would be incomplete.
    pick("masterDevice", 0);
    EXPECT_EQ(toast(), QStringLiteral("Device list is loading, please wait"));
    EXPECT_TRUE(dialogs.pickers.isEmpty());
    ASSERT_TRUE(devicesLoaded());
    EXPECT_EQ(hint(), QStringLiteral("Select master and slave devices first"));
    pick("masterDevice", rowOf(deviceId(5)));  // without targets

    cloud.slowDown(QStringLiteral("/api/plugins/telemetry/DEVICE/*"), 300);
    pick("slaveDevice", rowOf(deviceId(4)));
    EXPECT_EQ(dialogs.pickers.last().startRow, 0);
    EXPECT_EQ(hint(), QStringLiteral("Loading targets..."));
    EXPECT_FALSE(find<QPushButton>("save")->isEnabled());
    ASSERT_TRUE(targetsLoaded());
    // The master chosen above has no targets, so loading ends with this hint instead of the
    // choices.
    EXPECT_EQ(hint(), QStringLiteral("No available targets found. Check the device target config."));
}

TEST_F(FusionFixture, TwoPairsSavedAsOneRelation)
{
    saveRow();
    open();
    ASSERT_TRUE(devicesLoaded());
    pick("masterDevice", rowOf(deviceId(0)));
    ASSERT_TRUE(targetsLoaded());
    // The page refuses the same device at the choice itself, before the form check for it could be
    // reached; the slave stays unset.
    pick("slaveDevice", rowOf(deviceId(0)));
    EXPECT_EQ(toast(), QStringLiteral("Master and slave devices cannot be the same"));
    EXPECT_FALSE(model().slaveDeviceId().has_value());
    pick("slaveDevice", rowOf(deviceId(2)));
    EXPECT_EQ(dialogs.pickers.last().title, QStringLiteral("Select Slave Device"));
    ASSERT_TRUE(targetsLoaded());

    // true asks for the master's targets, false for the slave's. Both lists come sorted by id, so
    // "7" stands before "B2".
    EXPECT_EQ(model().offeredTargetIds(true), (QStringList{"A1", "A2"}));
    EXPECT_EQ(model().offeredTargetIds(false), (QStringList{"7", "B2"}));
    // The button does not exist until both sides are chosen, so find gives a null pointer here.
    EXPECT_EQ(find<QPushButton>("addPair"), nullptr);
    pick("pendingMaster", 0);
    EXPECT_EQ(find<QPushButton>("addPair"), nullptr) << "only with both choices";
    pick("pendingSlave", 1);
    ASSERT_NE(find<QPushButton>("addPair"), nullptr);
    find<QPushButton>("addPair")->click();
    support::processEvents();
    EXPECT_EQ(find<QPushButton>("pendingMaster")->toolTip(), QStringLiteral("Please select"));
    // A1 is used up by the first pair, whereas B2 may serve again: one slave target can be paired
    // with several master targets.
    EXPECT_EQ(model().offeredTargetIds(true), (QStringList{"A2"}));
    choosePair(QStringLiteral("A2"), QStringLiteral("B2"));
    EXPECT_FALSE(find<QPushButton>("pendingMaster")->isEnabled());
    EXPECT_EQ(find<QPushButton>("pendingMaster")->toolTip(), QStringLiteral("No available targets"));

    const auto titles = all<QLabel>("pairTitle");
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles.at(0)->text(), QStringLiteral("Target: A1 / B2"));
    EXPECT_EQ(all<QLabel>("pairCalibration").at(0)->text(), QStringLiteral("Not calibrated"));
    EXPECT_EQ(all<QLineEdit>("pairRotation").at(0)->text(), QStringLiteral("0"));
    EXPECT_TRUE(all<QCheckBox>("pairClockwise").at(1)->isChecked());

    typeInto("distance", QStringLiteral("7.5"));
    typeInto("heightDiff", QStringLiteral("-1.5"));
    typeInto("pairRotation", QStringLiteral("359.9"), 1);
    all<QCheckBox>("pairClockwise").at(1)->click();
    dialogs.confirmAnswer = true;
    find<QPushButton>("save")->click();
    // pushed gets its value when the page closes with a result; until then the save is still under
    // way.
    ASSERT_TRUE(support::waitUntil([&] { return pushed->has_value(); }));
    EXPECT_EQ(**pushed, QVariant(true));
    EXPECT_EQ(dialogs.confirms.last().title, QStringLiteral("Confirm Save"));
    EXPECT_EQ(dialogs.confirms.last().message, QStringLiteral("Save the current fusion config?"));
    EXPECT_EQ(toast(), QStringLiteral("Saved successfully"));

    const auto saved = requests("POST", QStringLiteral("/api/relation"));
    ASSERT_EQ(saved.size(), 1);
    // Both pairs travel in one relation. Their measures come from the targets: B2 gives 5 to both,
    // A1 gives 3 and A2 gives 6. With 7.5 between the devices, 3 + 5 and 6 + 5 are both longer, so
    // the triangle check passes.
    const Json expected = Json::parse(R"({
        "from": {"id": "d-000", "entityType": "DEVICE"}, "to": {"id": "d-002", "entityType": "DEVICE"},
        "type": "3D_Fusion", "typeGroup": "COMMON",
        "additionalInfo": {"c1_c2_d": 7.5, "c1_c2_h": -1.5, "allowAggWindow": 3000, "pairs": [
          {"targetKey": "A1", "primaryXField": "A1.dx", "primaryYField": "A1.dy", "peerXField": "B2.dx",
           "peerYField": "B2.dy", "rotationAxisXAngle": 0, "clockwise": true, "dm_3d_coff": [],
           "c1_t_d": 3, "c1_t_h": 0.5, "c2_t_d": 5, "c2_t_h": 0},
          {"targetKey": "A2", "primaryXField": "A2.dx", "primaryYField": "A2.dy", "peerXField": "B2.dx",
           "peerYField": "B2.dy", "rotationAxisXAngle": 359, "clockwise": false, "dm_3d_coff": [],
           "c1_t_d": 6, "c1_t_h": 0, "c2_t_d": 5, "c2_t_h": 0}]}})");
    EXPECT_EQ(saved.first().json(), expected) << saved.first().json().dump();
}

TEST_F(FusionFixture, AChecksFailureOrACancelSendsNothing)
{
    // An ASSERT inside a helper leaves just that helper, so the macro is needed to stop the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(openWithSlave(0));
    choosePair(QStringLiteral("C1"), QStringLiteral("A1"));
    // Too large for a double, so it counts as no valid distance; the checks come before the
    // question, hence no confirm.
    typeInto("distance", QStringLiteral("1e999"));
    find<QPushButton>("save")->click();
    support::processEvents();
    EXPECT_EQ(toast(), QStringLiteral("Device distance must be greater than 0"));
    EXPECT_TRUE(dialogs.confirms.isEmpty());

    typeInto("distance", QStringLiteral("4"));
    dialogs.confirmAnswer = false;
    find<QPushButton>("save")->click();
    support::processEvents();
    // Still the one question of this second press, as the first never got that far.
    EXPECT_EQ(dialogs.confirms.size(), 1);
    EXPECT_TRUE(find<QPushButton>("save")->isEnabled());
    EXPECT_TRUE(requests("POST", QStringLiteral("/api/relation")).isEmpty());
    EXPECT_FALSE(pushed->has_value());
}

TEST_F(FusionFixture, AFailedSaveKeepsTheForm)
{
    ASSERT_NO_FATAL_FAILURE(openWithSlave(0));
    choosePair(QStringLiteral("C1"), QStringLiteral("A1"));
    typeInto("distance", QStringLiteral("4"));
    typeInto("pairRotation", QStringLiteral("12"));
    cloud.failNext("POST", QStringLiteral("/api/relation"),
                   support::FakeCloud::errorReply(500, 2, QStringLiteral("relation store down")));
    dialogs.confirmAnswer = true;
    find<QPushButton>("save")->click();
    ASSERT_TRUE(support::waitUntil([&] { return toast().startsWith(QStringLiteral("Save failed: ")); }));
    EXPECT_TRUE(toast().contains(QStringLiteral("relation store down"))) << toast().toStdString();
    EXPECT_TRUE(logs.contains(QStringLiteral("保存融合配置失败(master=c-current, slave=d-000): ")));
    EXPECT_FALSE(pushed->has_value());
    // Has to fall back after a failure, or Save would stay disabled and the user could not try
    // again.
    EXPECT_FALSE(model().saving());
    EXPECT_TRUE(find<QPushButton>("save")->isEnabled());
    EXPECT_EQ(model().pairs().size(), 1);
    EXPECT_EQ(find<QLineEdit>("distance")->text(), QStringLiteral("4"));
    EXPECT_EQ(find<QLineEdit>("pairRotation")->text(), QStringLiteral("12"));
}

TEST_F(FusionFixture, ANewDeviceEmptiesPairsAndChoicesButNotTheInputs)
{
    ASSERT_NO_FATAL_FAILURE(openWithSlave(0));
    choosePair(QStringLiteral("C1"), QStringLiteral("A1"));
    // A half-made choice, to see that it is dropped together with the finished pair.
    pick("pendingSlave", 0);
    typeInto("distance", QStringLiteral("9"));
    typeInto("window", QStringLiteral("1500"));
    pick("slaveDevice", rowOf(deviceId(2)));
    ASSERT_TRUE(targetsLoaded());
    // Pairs name targets of the old slave device, so they must go when it changes; distance and
    // window belong to the form as a whole and stay.
    EXPECT_TRUE(model().pairs().isEmpty());
    EXPECT_FALSE(model().pendingTargetId(false).has_value());
    EXPECT_TRUE(all<QLineEdit>("pairRotation").isEmpty());
    EXPECT_EQ(find<QLineEdit>("distance")->text(), QStringLiteral("9"));
    EXPECT_EQ(find<QLineEdit>("window")->text(), QStringLiteral("1500"));
    EXPECT_EQ(model().offeredTargetIds(false), (QStringList{"7", "B2"}));
}

TEST_F(FusionFixture, RemovingAPairKeepsTheOthersTypedAngles)
{
    setTargets(deviceId(4), Json::parse(R"([{"id": "S", "actualMeasureDistance": 3}])"));
    setTargets(kCurrentCloudId, Json::parse(R"([{"id": "M1", "actualMeasureDistance": 3},
        {"id": "M2", "actualMeasureDistance": 3}, {"id": "M3", "actualMeasureDistance": 3}])"));
    ASSERT_NO_FATAL_FAILURE(openWithSlave(4));
    for (const char* master : {"M1", "M2", "M3"})
        choosePair(QString::fromLatin1(master), QStringLiteral("S"));
    typeInto("pairRotation", QStringLiteral("10"), 0);
    typeInto("pairRotation", QStringLiteral("20.5"), 1);
    typeInto("pairRotation", QStringLiteral("oops"), 2);
    // Removing the first pair moves the others up. Angles are stored by pair key and not by row,
    // so 20.5 stays with M2 and does not fall to the wrong pair.
    all<QPushButton>("pairRemove").at(0)->click();
    support::processEvents();
    QStringList texts;
    for (auto* input : all<QLineEdit>("pairRotation"))
        texts << input->text();
    EXPECT_EQ(texts, (QStringList{"20.5", "oops"}));
    EXPECT_EQ(model().rotationTexts().keys(), (QStringList{"M2::S", "M3::S"}));
    // A typed number also reaches the pair, with its fraction; the cut to a whole number happens
    // on saving.
    EXPECT_EQ(model().pairs().at(0).rotationAxisXAngle, 20.5);
}

// The first device's targets answer late; the device chosen after it wins.
TEST_F(FusionFixture, OnlyTheLoadForTheDevicesChosenLastApplies)
{
    saveRow();
    open();
    ASSERT_TRUE(devicesLoaded());
    // Slows d-000 alone, so its reply arrives after that of the device chosen second.
    cloud.slowDown(QStringLiteral("/api/plugins/telemetry/DEVICE/") + deviceId(0) + QStringLiteral("/values/attributes"),
                   400);
    pick("slaveDevice", rowOf(deviceId(0)));
    EXPECT_TRUE(model().loadingTargets());
    pick("slaveDevice", rowOf(deviceId(2)));
    // Waiting for the slow request to be sent matters: without it there would be no late reply to
    // ignore.
    ASSERT_TRUE(support::waitUntil([&] {
        return requests("GET", QStringLiteral("/api/plugins/telemetry/DEVICE/d-000/values/attributes")).size() == 1
            && !model().loadingTargets();
    }));
    // Longer than the 400 of delay, so the late reply is handled before the checks; with a shorter
    // wait, a page that applied it could still pass.
    support::spinFor(600);  // the slow reply has come and gone
    EXPECT_EQ(model().slaveDeviceId(), std::optional<QString>(deviceId(2)));
    EXPECT_EQ(model().offeredTargetIds(false), (QStringList{"7", "B2"}));
    EXPECT_EQ(model().offeredTargetIds(true), (QStringList{"C1"}));
}

// Forms a 3, 4, 5 triangle, so an update passes the form checks. The last coefficient makes the
// pair calibrated, and 12.5 shows the difference between the angle displayed and the one saved.
client::FusionSaveInitialData storedFusion()
{
    client::FusionSaveInitialPair pair;
    pair.masterTargetId = QStringLiteral("gone");  // no longer offered
    pair.slaveTargetId = QStringLiteral("B2");
    pair.c1TD = 3;
    pair.c2TD = 4;
    pair.dm3dCoff = {0, 0, 0, 0, 0, 0.01};
    pair.rotationAxisXAngle = 12.5;
    pair.invertXDirection = false;
    return client::FusionSaveInitialData{kCurrentCloudId, deviceId(2), 5, -0.5, 2000, {pair}};
}

TEST_F(FusionFixture, EditModeKeepsDevicesAndStoredPairs)
{
    saveRow();
    open(storedFusion());
    // Checked before the devices have loaded: the stored numbers fill the inputs at once.
    EXPECT_EQ(find<QLineEdit>("distance")->text(), QStringLiteral("5"));
    EXPECT_EQ(find<QLineEdit>("heightDiff")->text(), QStringLiteral("-0.500"));
    EXPECT_EQ(find<QLineEdit>("window")->text(), QStringLiteral("2000"));
    ASSERT_TRUE(devicesLoaded());
    EXPECT_FALSE(find<QPushButton>("masterDevice")->isEnabled());
    EXPECT_FALSE(find<QWidget>("editModeNote")->isHidden());
    EXPECT_EQ(find<QPushButton>("slaveDevice")->toolTip(), deviceName(2));
    // Kept although its master target "gone" is not among those offered; dropping it would lose
    // stored calibration.
    ASSERT_EQ(model().pairs().size(), 1);
    EXPECT_EQ(all<QLabel>("pairCalibration").at(0)->text(), QStringLiteral("Calibrated"));
    EXPECT_EQ(find<QLineEdit>("pairRotation")->text(), QStringLiteral("12.500"));
    EXPECT_EQ(find<QPushButton>("save")->text(), QStringLiteral("Update"));

    dialogs.confirmAnswer = true;
    find<QPushButton>("save")->click();
    ASSERT_TRUE(support::waitUntil([&] { return pushed->has_value(); }));
    EXPECT_EQ(dialogs.confirms.last().title, QStringLiteral("Confirm Update"));
    EXPECT_EQ(toast(), QStringLiteral("Updated successfully"));
    const Json pair = requests("POST", QStringLiteral("/api/relation")).first().json()["additionalInfo"]["pairs"][0];
    // Shown as 12.500 but saved as 12. The flag and the coefficients are not typed anywhere in
    // this test and must pass through unchanged.
    EXPECT_EQ(pair["rotationAxisXAngle"], 12);
    EXPECT_EQ(pair["invertXDirection"], false);
    EXPECT_EQ(pair["dm_3d_coff"], Json::parse("[0, 0, 0, 0, 0, 0.01]"));
}

TEST_F(FusionFixture, AValueJsonCannotHoldFailsTheUpdateWithNothingSent)
{
    saveRow();
    auto fusion = storedFusion();
    // This height does not come from a typed text, so the form checks let it through and the
    // failure shows up when the relation is built.
    fusion.pairs[0].c1TH = std::numeric_limits<double>::infinity();
    open(fusion);
    ASSERT_TRUE(devicesLoaded());
    dialogs.confirmAnswer = true;
    find<QPushButton>("save")->click();
    ASSERT_TRUE(support::waitUntil([&] { return toast().startsWith(QStringLiteral("Update failed: ")); }));
    EXPECT_TRUE(toast().contains(QStringLiteral("c1_t_h"))) << toast().toStdString();
    // The relation is built before the request is made, so a failure there leaves the cloud
    // untouched.
    EXPECT_TRUE(requests("POST", QStringLiteral("/api/relation")).isEmpty());
    EXPECT_FALSE(pushed->has_value());
    EXPECT_TRUE(find<QPushButton>("save")->isEnabled());
}

}  // namespace
}  // namespace fusiontest
