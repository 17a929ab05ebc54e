// Opening the firmware page: the loading indicator until the sequence ends, and
// each way the sequence ends: the device's packages and subscription, or the note,
// the toast and no cloud request where it cannot go on.

#include "ota_fixture.h"

#include "support/fake_cloud_parts.h"
#include "ui/components/app_bar.h"

#include <QUrlQuery>

namespace otatest {
namespace {

using client::Json;

// Runs the whole successful opening. The packages, attributes, login and saved row are put in
// place first, because the opening sequence reads them on its way; the test then looks at the page
// while it loads and again once it is loaded and subscribed.
TEST_F(OtaFixture, ShowsTheInstrumentAndItsPackagesNewestFirst)
{
    // The blanks around the name must be gone in the title, which reads "Pier 3 - OTA Upgrade".
    setAttributes(QStringLiteral("  Pier 3 "), QStringLiteral("1.4.2"));
    // Created at 1000, 3000 and 2000, deliberately not in the order expected on the page, so that
    // the order of insertion cannot pass for the sorted one.
    putPackage(QStringLiteral("f-old"), QStringLiteral("Quorvane"), QStringLiteral("2.0"), 1000);
    putPackage(QStringLiteral("f-new"), QStringLiteral(" Quorvane "), QStringLiteral(" 2.1 "), 3000,
               QStringLiteral("abc123"));
    putPackage(QStringLiteral("f-mid"), QStringLiteral("Quorvane"), QStringLiteral("2.0"), 2000);
    logIn();
    saveRow();
    open();
    EXPECT_EQ(stage.router->currentPage(), page.data());
    // Checked right after opening, before the event loop has run the sequence to its end; any wait
    // placed above would make this fail.
    EXPECT_TRUE(model().loading());
    EXPECT_TRUE(find("otaLoading")->isVisible());
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(subscribed());

    EXPECT_FALSE(find("otaLoading")->isVisible());
    EXPECT_TRUE(find("otaContent")->isVisible());
    EXPECT_EQ(page->findChild<client::AppBar*>()->title(), QStringLiteral("Pier 3 - OTA Upgrade"));
    EXPECT_EQ(text("currentVersion"), QStringLiteral("Current firmware version: 1.4.2"));
    EXPECT_TRUE(model().available());
    EXPECT_EQ(model().cloudDeviceId(), std::optional<QString>(kCloudId));
    EXPECT_EQ(model().deviceProfileId(), std::optional<QString>(kProfileId));
    QStringList labels;
    // Joins id and label so that one comparison covers the order, the ids and the trimmed text: "
    // Quorvane " with " 2.1 " has to give "Quorvane 2.1".
    for (const auto& option : model().firmwareOptions())
        labels << option.id + QLatin1Char('=') + option.label();
    // Packages of one title and version stay apart by their ids.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("f-new=Quorvane 2.1"), QStringLiteral("f-mid=Quorvane 2.0"),
                                   QStringLiteral("f-old=Quorvane 2.0")}));
    EXPECT_FALSE(find("unavailableNote")->isVisible());
    EXPECT_TRUE(find<QPushButton>("firmwareSelector")->isEnabled());
    EXPECT_EQ(find<QPushButton>("firmwareSelector")->text(), QStringLiteral("Please select firmware"));
    EXPECT_TRUE(find<QPushButton>("startUpdate")->isEnabled());
    EXPECT_EQ(text("updateStatus"), QStringLiteral("Update status: None"));
    EXPECT_EQ(find<QProgressBar>("updateProgress")->text(), QStringLiteral("0%"));

    // Taking the first entry relies on the wait for the subscription above; the list would
    // otherwise be empty.
    const auto& subscription = cloud.ws().subscriptions().first();
    EXPECT_EQ(subscription.entityType, QStringLiteral("DEVICE"));
    EXPECT_EQ(subscription.entityId, kCloudId);
    EXPECT_EQ(subscription.keys, (QStringList{QStringLiteral("fw_state"), QStringLiteral("fwDownloadProgress")}));
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(OtaFixture, ReadsEveryPageOfPackagesAndSkipsThoseWithoutAnId)
{
    // 45 packages as the platform may list them, one without an id and one with a
    // blank one among them.
    QList<Json> rows;
    for (int n = 0; n < 45; ++n) {
        Json package{{"title", "FW"}, {"version", client::str(QString::number(n))}, {"type", "FIRMWARE"}};
        package["deviceProfileId"] = support::FakeCloud::entityId(QStringLiteral("DEVICE_PROFILE"), kProfileId);
        // Number 7 gets an id of blanks and number 30 none at all. Both have to be dropped, though
        // they still take up places in the pages the server sends.
        if (n == 7)
            package["id"] = support::FakeCloud::entityId(QStringLiteral("OTA_PACKAGE"), QStringLiteral("  "));
        else if (n != 30)
            package["id"] = support::FakeCloud::entityId(QStringLiteral("OTA_PACKAGE"), QStringLiteral("f-%1").arg(n));
        rows << package;
    }
    // The handler holds its own copy of the rows and cuts the page by the size and number in the
    // request, so a wrong request changes what the model receives.
    cloud.serve("GET", kPackagesPath, [rows](const support::RecordedRequest& request) {
        const int size = request.query.queryItemValue(QStringLiteral("pageSize")).toInt();
        const int number = request.query.queryItemValue(QStringLiteral("page")).toInt();
        return support::FakeResponse::json(support::fake_cloud::page(rows, size, number));
    });
    ASSERT_TRUE(openLoaded());

    const auto asked = requests("GET", kPackagesPath);
    // 45 rows in pages of 20 come as 20, 20 and 5, so reading must stop after the third request
    // and not ask for a fourth.
    ASSERT_EQ(asked.size(), 3);
    for (int n = 0; n < 3; ++n) {
        const QUrlQuery& query = asked.at(n).query;
        EXPECT_EQ(query.queryItemValue(QStringLiteral("pageSize")), QStringLiteral("20"));
        // Pages count from 0, so the three requests ask for 0, 1 and 2.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("page")), QString::number(n));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("sortProperty")), QStringLiteral("createdTime"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("sortOrder")), QStringLiteral("DESC"));
    }
    const auto& options = model().firmwareOptions();
    // 45 rows less the two without a usable id.
    ASSERT_EQ(options.size(), 43);
    EXPECT_EQ(options.at(6).id, QStringLiteral("f-6"));
    // Index 6 is still "f-6", but index 7 is "f-8", since the blank one was left out without a
    // gap.
    EXPECT_EQ(options.at(7).id, QStringLiteral("f-8"));
    EXPECT_EQ(options.last().id, QStringLiteral("f-44"));
}

TEST_F(OtaFixture, AProfileWithoutUsablePackagesOffersNothingToPick)
{
    cloud.serve("GET", kPackagesPath, [](const support::RecordedRequest&) {
        // The only package has no id, so the server's list is not empty while the list on offer
        // is.
        Json package{{"title", "FW"}, {"version", "1"}, {"type", "FIRMWARE"}};
        package["deviceProfileId"] = support::FakeCloud::entityId(QStringLiteral("DEVICE_PROFILE"), kProfileId);
        return support::FakeResponse::json(support::fake_cloud::page({package}, 20, 0));
    });
    ASSERT_TRUE(openLoaded());
    EXPECT_TRUE(model().firmwareOptions().isEmpty());
    // The button still reacts to a click; it answers with a toast and opens no picker with nothing
    // in it.
    find<QPushButton>("firmwareSelector")->click();
    support::processEvents();
    EXPECT_EQ(support::toastText(stage.window), QStringLiteral("No available firmware"));
    EXPECT_TRUE(dialogs.pickers.isEmpty());
}

TEST_F(OtaFixture, AFailedListIsToldAndTheSubscriptionStays)
{
    // Only the next list request fails. The device read succeeds, so the page stays available and
    // just has no packages.
    cloud.failNext("GET", kPackagesPath, support::FakeCloud::errorReply(500, 2, QStringLiteral("list broke")));
    ASSERT_TRUE(openLoaded());
    ASSERT_TRUE(subscribed());
    EXPECT_TRUE(model().available());
    EXPECT_TRUE(model().firmwareOptions().isEmpty());
    // Exactly one notice: the failed list is told once, and the working subscription adds nothing.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().kind, client::OtaNoticeKind::failure);
    EXPECT_TRUE(notices.first().text.startsWith(QStringLiteral("Failed to load firmware list: "))) << notices.first().text.toStdString();
    EXPECT_TRUE(notices.first().text.contains(QStringLiteral("list broke")));
    EXPECT_TRUE(logs.contains(QStringLiteral("加载 OTA 固件列表失败: ")));
}

struct UnavailableCase {
    const char* name;
    // Three kinds of missing are kept apart: no saved row, a row with an empty cloud id, and a row
    // whose id is only blanks.
    std::optional<QString> entityUuid;  // none: no saved row
    bool loggedIn;
    // "keep" leaves the device as the fixture made it, an empty string makes the read answer not
    // found, and other text is JSON laid over the record.
    const char* device;  // the device's record, "" for none
    std::optional<int> deviceStatus;  // the device read answered with this status
    const char* note;
    // Tells whether the sequence got as far as the cloud. It is false where the saved row or the
    // login already rules the update out.
    bool cloudAsked;
    const char* toastStart;  // "" for none
};

class Unavailable : public OtaFixture, public testing::WithParamInterface<UnavailableCase> {};

TEST_P(Unavailable, NotesWhyAndOffersNothing)
{
    const UnavailableCase& row = GetParam();
    if (std::string(row.device) != "keep") {
        if (std::string(row.device).empty()) {
            // The cloud device went.
            cloud.failNext("GET", kDevicePath, support::FakeCloud::notFound());
        } else {
            Json device = cloudDevice();
            // update() replaces whole top-level members, so the given "deviceProfileId" takes the
            // place of the old one and the rest of the record stays.
            device.update(Json::parse(row.device));
            cloud.putDevice(device);
        }
    }
    // Used with "keep" in the rows, so the device exists and only reading it fails.
    if (row.deviceStatus)
        cloud.failNext("GET", kDevicePath,
                       support::FakeCloud::errorReply(*row.deviceStatus, 2, QStringLiteral("device read broke")));
    // A usable package is there in each case, so an empty list below means the sequence stopped
    // and not that nothing was on offer.
    putPackage(QStringLiteral("f-1"), QStringLiteral("FW"), QStringLiteral("1"), 1);
    if (row.loggedIn)
        logIn();
    if (row.entityUuid)
        saveRow(row.entityUuid);
    open();
    ASSERT_TRUE(loaded());
    // Lets anything still queued run, so that a request or notice sent after loading ended would
    // be caught by the checks that follow.
    support::processEvents();

    EXPECT_FALSE(model().available());
    EXPECT_TRUE(find("otaContent")->isVisible());
    EXPECT_TRUE(find("unavailableNote")->isVisible());
    EXPECT_EQ(text("unavailableNote"), QString::fromUtf8(row.note));
    EXPECT_FALSE(find<QPushButton>("firmwareSelector")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("startUpdate")->isEnabled());
    EXPECT_TRUE(model().firmwareOptions().isEmpty());
    EXPECT_FALSE(model().subscribed());
    // Not even a connection may be opened, which is stricter than having no subscription.
    EXPECT_EQ(cloud.ws().openedUrls().size(), 0);
    EXPECT_TRUE(requests("GET", kPackagesPath).isEmpty());
    // Compares both ways: rows that need the cloud must have asked it, and rows that end earlier
    // must have sent nothing.
    EXPECT_EQ(otaRequests() > 0, row.cloudAsked);
    // A missing device or profile is explained by the note alone. Failed reads such as 500 and 403
    // also raise a toast and a log entry, while the note stays the same.
    if (std::string(row.toastStart).empty()) {
        EXPECT_TRUE(notices.isEmpty()) << notices.first().text.toStdString();
    } else {
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices.first().kind, client::OtaNoticeKind::failure);
        EXPECT_TRUE(notices.first().text.startsWith(QString::fromUtf8(row.toastStart))) << notices.first().text.toStdString();
        EXPECT_TRUE(logs.contains(QStringLiteral("OTA 页面初始化失败: ")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Unavailable,
    testing::Values(
        UnavailableCase{"noSavedRow", std::nullopt, true, "keep", std::nullopt,
                        "Cloud device ID not found. OTA is unavailable.", false, ""},
        UnavailableCase{"noCloudId", QString(), true, "keep", std::nullopt,
                        "Cloud device ID not found. OTA is unavailable.", false, ""},
        UnavailableCase{"blankCloudId", QStringLiteral("  "), true, "keep", std::nullopt,
                        "Cloud device ID not found. OTA is unavailable.", false, ""},
        UnavailableCase{"notLoggedIn", kCloudId, false, "keep", std::nullopt, "Log in to the cloud before using OTA.",
                        false, ""},
        UnavailableCase{"deviceGone", kCloudId, true, "", std::nullopt,
                        "Cloud device ID not found. OTA is unavailable.", true, ""},
        UnavailableCase{"noProfile", kCloudId, true, R"({"deviceProfileId": null})", std::nullopt,
                        "Cloud device ID not found. OTA is unavailable.", true, ""},
        UnavailableCase{"blankProfile", kCloudId, true,
                        R"({"deviceProfileId": {"entityType": "DEVICE_PROFILE", "id": " "}})", std::nullopt,
                        "Cloud device ID not found. OTA is unavailable.", true, ""},
        UnavailableCase{"readFails", kCloudId, true, "keep", 500, "Cloud device ID not found. OTA is unavailable.",
                        true, "Failed to load OTA data: "},
        UnavailableCase{"readForbidden", kCloudId, true, "keep", 403, "Cloud device ID not found. OTA is unavailable.",
                        true, "Failed to load OTA data: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OtaFixture, WithoutANameTheTitleIsPlainAndAMissingVersionADash)
{
    // A name of blanks counts as no name, so the title loses its "name - " part instead of
    // starting with blanks.
    setAttributes(QStringLiteral("   "), QString());
    ASSERT_TRUE(openLoaded());
    EXPECT_EQ(page->findChild<client::AppBar*>()->title(), QStringLiteral("OTA Upgrade"));
    EXPECT_EQ(text("currentVersion"), QStringLiteral("Current firmware version: -"));
}

TEST_F(OtaFixture, ClosingUnsubscribesAndALateAnswerChangesNothing)
{
    ASSERT_TRUE(openLoaded());
    ASSERT_TRUE(subscribed());
    closePage();
    // Closing the page only starts the unsubscribing, so the server's list is awaited before its
    // frames are searched.
    ASSERT_TRUE(until([&] { return cloud.ws().subscriptions().isEmpty(); }));
    bool unsubscribed = false;
    // Each frame is an object of command lists by kind. The search goes through all kinds, and so
    // does not depend on which one carries the command.
    for (const Json& frame : cloud.ws().frames()) {
        for (const auto& [kind, commands] : frame.items()) {
            // Members that are not lists are passed over, because iterating them as commands would
            // not give objects to ask for "unsubscribe".
            if (commands.is_array()) {
                for (const Json& command : commands)
                    unsubscribed = unsubscribed || command.value("unsubscribe", false);
            }
        }
    }
    // The empty list alone does not tell how it became empty; this shows that a command to
    // unsubscribe was sent.
    EXPECT_TRUE(unsubscribed);
}

TEST_F(OtaFixture, ClosedWhileLoadingItShowsNothing)
{
    // Holds the device's answer back for 300 ms, so that the page can be closed while the sequence
    // waits for it.
    cloud.slowDown(kDevicePath, 300);
    logIn();
    saveRow();
    open();
    // Closing earlier could end the sequence before it asked anything, and the late answer would
    // not be tested.
    ASSERT_TRUE(until([&] { return !requests("GET", kDevicePath).isEmpty(); }));
    closePage();
    // Longer than the 300 ms delay, so the answer has come by the time the checks run. A sequence
    // that went on would by then have asked for packages or opened a connection.
    support::spinFor(500);
    EXPECT_TRUE(cloud.ws().openedUrls().isEmpty());
    EXPECT_TRUE(requests("GET", kPackagesPath).isEmpty());
    EXPECT_EQ(support::toastText(stage.window), QString());
}

}  // namespace
}  // namespace otatest
