// Choosing a package and starting the update: the picker, the confirmation with the
// package's checksum, the pause, the device saved as read but for its firmware, the
// failures, and the stall of an update that stops reporting.

#include "ota_fixture.h"

#include "support/fake_cloud_parts.h"
#include "ui/components/column_picker.h"
#include "ui/components/modal_overlay.h"

namespace otatest {
namespace {

using client::Json;

// Base of the tests that choose a package and start it. Set-up stores two packages before opening,
// as the page reads its list then: the newer "f-1" with a checksum becomes row 0, the older "f-2"
// without one row 1. Helpers then click the page's own buttons, with the dialogs' answers set
// beforehand, and move the test clock over the pause between confirming and assigning.
class Starting : public OtaFixture {
protected:
    void SetUp() override
    {
        putPackage(QStringLiteral("f-1"), QStringLiteral("Quorvane"), QStringLiteral("2.1"), 2000,
                   QStringLiteral("9f2c7d5e"));
        putPackage(QStringLiteral("f-2"), QStringLiteral("Quorvane"), QStringLiteral("2.0"), 1000);
        ASSERT_TRUE(openLoaded());
        ASSERT_TRUE(subscribed());
    }

    // The answer must be set before the click, because the dialog is answered without further
    // action by the test. The events that follow carry the choice into the model.
    void pick(int row)
    {
        dialogs.rowAnswer = row;
        find<QPushButton>("firmwareSelector")->click();
        support::processEvents();
    }

    // Picks the first package, confirms and lets the pause pass.
    void startFirst()
    {
        pick(0);
        dialogs.confirmAnswer = true;
        find<QPushButton>("startUpdate")->click();
        // Brings the start as far as its pause. If the clock moved first, the pause would begin
        // after the jump and not end.
        support::processEvents();
        services.clock.advance(client::OtaUpdateModel::kAssignDelayMs);
    }

    // True once a start is over, whether it worked or failed, so callers check the outcome
    // themselves.
    [[nodiscard]] bool started()
    {
        return until([&] { return !model().starting(); });
    }
};

TEST_F(Starting, ThePickerChoosesByRowAndIgnoresRowsOutsideTheList)
{
    pick(1);
    ASSERT_EQ(dialogs.pickers.size(), 1);
    EXPECT_EQ(dialogs.pickers.first().title, QStringLiteral("Select Firmware Version"));
    EXPECT_EQ(dialogs.pickers.first().options, (QStringList{QStringLiteral("Quorvane 2.1"), QStringLiteral("Quorvane 2.0")}));
    // With nothing chosen yet the picker opens on the first row.
    EXPECT_EQ(dialogs.pickers.first().startRow, 0);
    EXPECT_EQ(model().selectedFirmwareId(), std::optional<QString>(QStringLiteral("f-2")));
    EXPECT_EQ(find<QPushButton>("firmwareSelector")->text(), QStringLiteral("Quorvane 2.0"));
    // "f-2" was stored without a checksum, so the line shows a dash.
    EXPECT_EQ(text("firmwareChecksum"), QStringLiteral("Checksum: -"));

    // The list has rows 0 and 1, so 2 is the first one past its end. None of the three may change
    // or clear the earlier choice.
    for (const int outside : {2, -1, 99}) {
        pick(outside);
        EXPECT_EQ(model().selectedFirmwareId(), std::optional<QString>(QStringLiteral("f-2"))) << outside;
    }
    pick(0);
    EXPECT_EQ(dialogs.pickers.last().startRow, 1) << "opens on the chosen package";
    EXPECT_EQ(model().selectedFirmwareLabel(), QStringLiteral("Quorvane 2.1"));
    EXPECT_EQ(text("firmwareChecksum"), QStringLiteral("Checksum (SHA256): 9f2c7d5e"));
    // The checksum is there to be compared with another source, so it has to be selectable for
    // copying.
    EXPECT_TRUE(find<QLabel>("firmwareChecksum")->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
}

TEST_F(Starting, TheAppsPickerStaysOpenWithoutARow)
{
    // Puts the app's own dialogs in place of the recording ones, since this test is about how the
    // real picker behaves.
    client::installDialogs(&stage.window, nullptr);
    find<QPushButton>("firmwareSelector")->click();
    support::processEvents();
    auto* picker = qobject_cast<client::ColumnPicker*>(support::overlayContent(stage.window));
    ASSERT_NE(picker, nullptr);
    // Row -1 means that the column has no selection. Confirming then must leave the same picker
    // open and choose nothing.
    picker->selectRow(0, -1);
    picker->confirm();
    support::processEvents();
    EXPECT_EQ(support::overlayContent(stage.window), picker);
    EXPECT_FALSE(model().selectedFirmwareId().has_value());
    // The picker that refused the empty confirmation must still work: row 1 is now taken as "f-2".
    picker->selectRow(0, 1);
    picker->confirm();
    ASSERT_TRUE(until([&] { return model().selectedFirmwareId().has_value(); }));
    EXPECT_EQ(*model().selectedFirmwareId(), QStringLiteral("f-2"));
}

TEST_F(Starting, WithoutAChoiceItAsksForOne)
{
    find<QPushButton>("startUpdate")->click();
    support::processEvents();
    EXPECT_TRUE(notices.isEmpty()) << "a hint of the page itself";
    // Read from the window and not from the notices, because the hint does not pass through the
    // model.
    EXPECT_EQ(support::toastText(stage.window), QStringLiteral("Please select firmware"));
    EXPECT_TRUE(dialogs.confirms.isEmpty());
}

TEST_F(Starting, CancelledConfirmationStartsNothing)
{
    pick(0);
    dialogs.confirmAnswer = false;
    find<QPushButton>("startUpdate")->click();
    support::processEvents();
    ASSERT_EQ(dialogs.confirms.size(), 1);
    const client::ConfirmRequest& asked = dialogs.confirms.first();
    EXPECT_EQ(asked.title, QStringLiteral("Important! Please read carefully"));
    EXPECT_EQ(asked.message, QStringLiteral("Update firmware to Quorvane 2.1? Before updating, make sure scheduled "
                                            "tasks and dispatch tasks are disabled.\n\nChecksum (SHA256): 9f2c7d5e"));
    EXPECT_FALSE(asked.closeOnBackdrop);
    // Twice the pause, so a start that had begun despite the cancelling would have saved the
    // device by now.
    services.clock.advance(client::OtaUpdateModel::kAssignDelayMs * 2);
    EXPECT_FALSE(model().starting());
    EXPECT_TRUE(requests("POST", QStringLiteral("/api/device")).isEmpty());
}

TEST_F(Starting, AssignsThePackageAfterThePauseKeepingEveryOtherField)
{
    // Opening the page has read the device already, so later reads are counted from here.
    const int reads = static_cast<int>(requests("GET", kDevicePath).size());
    pick(0);
    dialogs.confirmAnswer = true;
    find<QPushButton>("startUpdate")->click();
    support::processEvents();
    EXPECT_TRUE(model().starting());
    EXPECT_FALSE(find<QPushButton>("startUpdate")->isEnabled());
    ASSERT_EQ(notices.size(), 1);
    // Told at once, before the pause, so the user sees that the confirmation was taken.
    EXPECT_EQ(notices.first(), (client::OtaNotice{client::OtaNoticeKind::text, QStringLiteral("Resetting update...")}));

    // A second start while one runs does nothing.
    client::launch(model().startUpdate(), QStringLiteral("second start"));
    // Stops 1 ms short of the pause's end; the single millisecond added below must then be what
    // sets off the read.
    services.clock.advance(client::OtaUpdateModel::kAssignDelayMs - 1);
    // Real time for a request sent too early to arrive, without which the unchanged count would
    // prove little.
    support::spinFor(50);
    EXPECT_EQ(requests("GET", kDevicePath).size(), reads) << "still pausing";
    services.clock.advance(1);
    ASSERT_TRUE(started());

    // One read more, not two, which also shows that the second start did nothing.
    EXPECT_EQ(requests("GET", kDevicePath).size(), reads + 1);
    const auto saves = requests("POST", QStringLiteral("/api/device"));
    ASSERT_EQ(saves.size(), 1);
    EXPECT_TRUE(saves.first().query.isEmpty()) << saves.first().query.toString().toStdString();
    // The whole saved record is compared with the original plus "firmwareId". A field lost or
    // altered between reading and saving would fail here.
    Json expected = cloudDevice();
    expected["firmwareId"] = Json::parse(R"({"entityType": "OTA_PACKAGE", "id": "f-1"})");
    EXPECT_EQ(saves.first().json(), expected);
    EXPECT_EQ(cloud.device(kCloudId)->value("firmwareId", Json()), expected["firmwareId"]);
    EXPECT_EQ(notices.last(), (client::OtaNotice{client::OtaNoticeKind::success, QStringLiteral("Starting update...")}));
    EXPECT_TRUE(find<QPushButton>("startUpdate")->isEnabled());
    // The start changes neither the state, nor the progress, nor the choice.
    EXPECT_EQ(model().updateState(), QString());
    // State and progress belong to the device's reports; a start that set them would show progress
    // the device never made.
    EXPECT_EQ(model().stateProgress(), 0);
    EXPECT_EQ(model().selectedFirmwareId(), std::optional<QString>(QStringLiteral("f-1")));
}

struct StartFailure {
    const char* name;
    QByteArray method;
    // The status answers the one request named by the method, so a row fails either the read or
    // the save, never both.
    int status;  // 404 on the read: the device is gone
    const char* shown;
};

class StartFailures : public Starting, public testing::WithParamInterface<StartFailure> {};

TEST_P(StartFailures, AreToldAndEndTheStart)
{
    const StartFailure& row = GetParam();
    // The read goes to the device's own path, the save to the common one.
    const QString path = row.method == "GET" ? kDevicePath : QStringLiteral("/api/device");
    cloud.failNext(row.method, path,
                   row.status == 404 ? support::FakeCloud::notFound()
                                     : support::FakeCloud::errorReply(row.status, 2, QStringLiteral("refused here")));
    startFirst();
    ASSERT_TRUE(started());
    // The last notice is taken because the "Resetting update..." of the start comes before it.
    EXPECT_EQ(notices.last().kind, client::OtaNoticeKind::failure);
    EXPECT_TRUE(notices.last().text.startsWith(QString::fromUtf8(row.shown))) << notices.last().text.toStdString();
    EXPECT_TRUE(find<QPushButton>("startUpdate")->isEnabled());
    // Neither a failed read nor a refused save may leave a firmware assigned in the cloud.
    EXPECT_FALSE(cloud.device(kCloudId)->value("firmwareId", Json()).is_object()) << "nothing saved";
    EXPECT_FALSE(model().stalled());
    // Passing the whole stall time shows that a failed start leaves no watch running.
    services.clock.advance(services->network().get().otaStallTimeoutMs + 1);
    EXPECT_FALSE(model().stalled()) << "no update runs";
    // A missing device is an expected answer and only told; the other failures are written to the
    // log as well.
    EXPECT_EQ(logs.contains(QStringLiteral("下发 OTA 升级失败: ")), row.status != 404);
}

// A stale record (409) is refused like any other save.
INSTANTIATE_TEST_SUITE_P(Rows, StartFailures,
                         testing::Values(StartFailure{"deviceGone", "GET", 404, "Failed to read device info"},
                                         StartFailure{"readFails", "GET", 500, "Failed to start update: "},
                                         StartFailure{"staleVersion", "POST", 409, "Failed to start update: "},
                                         StartFailure{"saveRefused", "POST", 400, "Failed to start update: "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Starting, ClosedDuringThePauseTheFirmwareIsStillAssignedSilently)
{
    // Takes the second package, so that the id found in the cloud can only come from the choice
    // and not from a default to the first.
    pick(1);
    dialogs.confirmAnswer = true;
    find<QPushButton>("startUpdate")->click();
    support::processEvents();
    // Closed after the confirmation and before the pause ends. The start must outlive its page,
    // since the user has already agreed to it.
    closePage();
    services.clock.advance(client::OtaUpdateModel::kAssignDelayMs);
    ASSERT_TRUE(until([&] { return cloud.device(kCloudId)->value("firmwareId", Json()).is_object(); }));
    EXPECT_EQ(cloud.device(kCloudId)->value("firmwareId", Json()).value("id", ""), "f-2");
    support::processEvents();
    // The page is gone, so the result must not appear as a toast over whatever is shown now.
    EXPECT_EQ(support::toastText(stage.window), QString());
}

TEST_F(Starting, AnUpdateThatStopsReportingIsCalledStuck)
{
    const qint64 stall = services->network().get().otaStallTimeoutMs;
    // Pins the default to 10 minutes, since the message checked below names that number.
    ASSERT_EQ(stall, 10 * 60 * 1000);
    startFirst();
    ASSERT_TRUE(started());
    pushState(QStringLiteral("DOWNLOADING"));
    ASSERT_TRUE(until([&] { return model().updateState() == QStringLiteral("DOWNLOADING"); }));
    // One millisecond short of the limit, which must not yet count as a stall.
    services.clock.advance(stall - 1);
    EXPECT_FALSE(model().stalled());
    // A report restarts the time.
    pushProgress(20);
    // The report has to be applied before the clock moves on, or the time would run on from the
    // earlier one and end in a stall.
    ASSERT_TRUE(until([&] { return model().downloadProgress() == 20; }));
    services.clock.advance(stall - 1);
    EXPECT_FALSE(model().stalled());
    // Almost twice the limit has passed since "DOWNLOADING", but exactly the limit since the
    // progress report, and that is what counts.
    services.clock.advance(1);
    EXPECT_TRUE(model().stalled());
    EXPECT_EQ(text("updateStatus"), QStringLiteral("No progress reported for 10 minutes. Check the device's network, "
                                                    "then start the update again."));
    // 30 is the step of "DOWNLOADING", not the 20 of the download; the stall changes only the
    // status line.
    EXPECT_EQ(find<QProgressBar>("updateProgress")->text(), QStringLiteral("30%")) << "the last percent stays";
    EXPECT_FALSE(find("otaLoading")->isVisible());

    // A stall is not final: the next report takes the message away and the status line follows the
    // state again.
    pushState(QStringLiteral("VERIFIED"));
    ASSERT_TRUE(until([&] { return !model().stalled(); }));
    EXPECT_EQ(text("updateStatus"), QStringLiteral("Update status: Download complete"));
    // An end state stops the time.
    pushState(QStringLiteral("FAILED"));
    ASSERT_TRUE(until([&] { return model().updateState() == QStringLiteral("FAILED"); }));
    // Twice the limit after "FAILED" without a stall, as there is nothing left to wait for.
    services.clock.advance(stall * 2);
    EXPECT_FALSE(model().stalled());
    EXPECT_EQ(find<QProgressBar>("updateProgress")->text(), QStringLiteral("100%"));
}

TEST_F(Starting, AStartWithoutAnyReportStallsToo)
{
    startFirst();
    ASSERT_TRUE(started());
    // Exactly the limit is enough. No report ever came, so the time has to run from the start
    // itself.
    services.clock.advance(services->network().get().otaStallTimeoutMs);
    EXPECT_TRUE(model().stalled());
}

TEST_F(OtaFixture, AnUpdateUnderWayWhenThePageOpensIsWatchedForAStall)
{
    // Changes a copy of the settings and stores it before the page opens, so the model watches
    // with the shorter limit.
    client::NetworkSettings network = services->network().get();
    network.otaStallTimeoutMs = 2 * 60 * 1000;
    services->network().set(network);
    // The state is stored one second before the opening, so the page finds an update it did not
    // start itself.
    cloud.addPoint(QStringLiteral("DEVICE"), kCloudId, QStringLiteral("fw_state"), services.clock.nowMs() - 1000,
                   "UPDATING");
    ASSERT_TRUE(openLoaded());
    ASSERT_TRUE(until([&] { return model().updateState() == QStringLiteral("UPDATING"); }));
    // The reported state alone has to start the watch here, because nobody pressed the start
    // button on this page.
    services.clock.advance(network.otaStallTimeoutMs);
    EXPECT_TRUE(model().stalled());
    // The number follows the setting: 120000 ms are told as 2 minutes.
    EXPECT_EQ(text("updateStatus"), QStringLiteral("No progress reported for 2 minutes. Check the device's network, "
                                                    "then start the update again."));
}

}  // namespace
}  // namespace otatest
