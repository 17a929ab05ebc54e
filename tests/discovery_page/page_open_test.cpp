// What the page does when it opens and from its start buttons, by the discovery
// preferences and the login: start at once, offer the scan dialog, or only show the
// saved list; and what the dialog's answers store.

#include "discovery_page/page_fixture.h"
#include "ui/discovery/scan_dialog.h"

#include <QTest>

namespace discoverypage {
namespace {

using client::DiscoveryFlags;

// One tuple lets a single EXPECT_EQ compare all three sources and print them together on a
// mismatch.
std::tuple<bool, bool, bool> flagsOf(const DiscoveryFlags& f)
{
    return {f.cloudPlatform, f.localNetwork, f.wifiHotspot};
}

// One opening: the login and the stored preferences go in, and the page's reaction is expected
// out. With scans and offersDialog both false, the page only lists.
struct OpenRow {
    const char* name;
    bool loggedIn;
    // Keys with their values as stored text, "true" or "false". A key left out of the list stays
    // unset, so its default applies.
    std::vector<std::pair<const char*, const char*>> stored;
    bool scans;
    bool offersDialog;
    std::tuple<bool, bool, bool> flags;  // cloud, local, Wi-Fi of the service in place
};

class PageOpen : public PageFixture, public testing::WithParamInterface<OpenRow> {};

// Login, preferences and the saved row are all in place before open(), since the page reads them
// to choose its reaction.
TEST_P(PageOpen, StartsAsksOrOnlyListsByThePreferences)
{
    const OpenRow& r = GetParam();
    if (r.loggedIn)
        logIn();
    // Written straight to the store and not through DiscoveryPreferences, so the rows also fix the
    // text form in which the choices are kept.
    for (const auto& [key, value] : r.stored)
        ASSERT_TRUE(services->preferences().setString(QLatin1String(key), QLatin1String(value)));
    // The row gives the wait below something to end on in the case where neither a scan nor a
    // dialog comes.
    saveRow(QStringLiteral("WY0001"), QStringLiteral("Saved one"));
    open();
    // Ends at the first sign of life, which may be the saved list while a scan or dialog is still
    // to come. The spin after it gives those time to appear, so that an expected "no scan" or "no
    // dialog" is not checked too early.
    ASSERT_TRUE(support::waitUntil([&] { return page->isScanning() || dialog() || !page->devices().isEmpty(); }));
    support::spinFor(100);
    EXPECT_EQ(page->isScanning(), r.scans);
    EXPECT_EQ(dialog() != nullptr, r.offersDialog);
    EXPECT_EQ(flagsOf(page->discoveryFlags()), r.flags);
    EXPECT_EQ(ids(), QStringList{"WY0001"});
    if (r.offersDialog) {
        EXPECT_EQ(box("scanLastCheckbox")->text(), QStringLiteral("Don't show this again"));
        EXPECT_FALSE(box("scanLastCheckbox")->isChecked());
        EXPECT_EQ(dialog()->titleLabel()->text(), QStringLiteral("Start Scan"));
    }
}

// In stored_choices the stored cloud "true" wins over the missing login, local is "false" and
// Wi-Fi "true", giving {true, false, true}. Both auto_off rows are logged out as well, yet keep
// the cloud flag: no scan starts there, so the service the page opened with has not been replaced.
// Compare first_run_logged_out, where the start turns the same flag to false.
INSTANTIATE_TEST_SUITE_P(
    Rows, PageOpen,
    testing::Values(
        // The cloud choice defaults to the login: logged out, the service is replaced
        // by one without the cloud before it starts.
        OpenRow{"first_run_logged_out", false, {}, true, false, {false, true, false}},
        OpenRow{"first_run_logged_in", true, {}, true, false, {true, true, false}},
        OpenRow{"stored_choices", false,
                {{client::kLocalNetworkKey, "false"}, {client::kCloudPlatformKey, "true"},
                 {client::kWifiHotspotKey, "true"}},
                true, false, {true, false, true}},
        OpenRow{"auto_off_asks", false, {{client::kAutoDiscoveryKey, "false"}}, false, true, {true, true, false}},
        OpenRow{"auto_off_not_asking", false,
                {{client::kAutoDiscoveryKey, "false"}, {client::kNotAskStartScanKey, "true"}}, false, false,
                {true, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// Drives the scan dialog by its widgets and reads the outcome from the preferences and the page.
// Preferences that should shape the dialog have to be written before openAsking().
class StartRules : public PageFixture {
protected:
    // Auto discovery off, with no stored wish to skip the question, is the state in which opening
    // the page brings up the offer.
    void openAsking()
    {
        preferences().write(client::kAutoDiscoveryKey, false);
        open();
        ASSERT_TRUE(support::waitUntil([&] { return dialog() != nullptr; }));
    }
    // The location notice is up (a closed one may linger until deleted).
    [[nodiscard]] bool noticeOpen() const
    {
        const auto* notice = find<QWidget>("locationNotice");
        return notice && client::ModalOverlay::holding(notice);
    }
    // Closes nothing itself: it waits until an answered dialog is gone, then spins a little so
    // that what follows the answer can happen before the test looks.
    void closeDialog()
    {
        ASSERT_TRUE(support::waitUntil([&] { return dialog() == nullptr; }));
        support::spinFor(50);
    }
};

TEST_F(StartRules, CancellingWithDontShowAgainStopsTheOfferButNotTheButtons)
{
    openAsking();
    box("scanLastCheckbox")->setChecked(true);
    // Changed only to show that cancelling drops it.
    box("scanLocalNetwork")->setChecked(false);
    dialog()->cancelButton()->click();
    closeDialog();
    // Cancelling the offer keeps just the answer to "Don't show this again". The local key reads
    // as nullopt, which means never written and differs from a stored false.
    EXPECT_EQ(preferences().read(client::kNotAskStartScanKey), true);
    EXPECT_EQ(preferences().read(client::kLocalNetworkKey), std::nullopt);
    EXPECT_FALSE(page->isScanning());
    // The idle panel with its buttons, over an empty list only.
    EXPECT_TRUE(shown("discoveryEmpty"));
    EXPECT_EQ(find<QLabel>("discoveryEmptyStatus")->text(), QStringLiteral("Click the button to start scanning"));
    EXPECT_TRUE(shown("discoveryEmptyStart"));

    // A new page does not offer it again, yet the start button always asks.
    router.reset();
    // The old page went with the router, so the pointer is cleared until open() sets it.
    page = nullptr;
    open();
    // The absence of a dialog cannot be waited for, so the test gives it time to appear and then
    // checks.
    support::spinFor(200);
    EXPECT_EQ(dialog(), nullptr);
    find<QPushButton>("discoveryEmptyStart")->click();
    ASSERT_TRUE(support::waitUntil([&] { return dialog() != nullptr; }));
    // The same checkbox has two meanings. In the offer made on opening it silences the offer; in
    // the dialog from a start button it sets auto discovery, and it is unchecked here because that
    // is stored as false.
    EXPECT_EQ(box("scanLastCheckbox")->text(), QStringLiteral("Auto Start"));
    EXPECT_FALSE(box("scanLastCheckbox")->isChecked());
}

TEST_F(StartRules, ConfirmingTheOfferStoresTheLocalChoiceAndStarts)
{
    openAsking();
    // Logged out: no cloud row, and the cloud choice is not stored.
    EXPECT_EQ(box("scanCloudPlatform"), nullptr);
    dialog()->confirmButton()->click();
    closeDialog();
    ASSERT_TRUE(support::waitUntil([&] { return page->isScanning(); }));
    // Only the shown source is stored. The cloud key stays unset because it had no row, the
    // question key because its box was left unchecked, and auto discovery stays false because the
    // offer has no box for it.
    EXPECT_EQ(preferences().read(client::kLocalNetworkKey), true);
    EXPECT_EQ(preferences().read(client::kCloudPlatformKey), std::nullopt);
    EXPECT_EQ(preferences().read(client::kNotAskStartScanKey), std::nullopt);
    EXPECT_EQ(preferences().read(client::kAutoDiscoveryKey), false);
    EXPECT_EQ(flagsOf(page->discoveryFlags()), std::make_tuple(false, true, false));
}

TEST_F(StartRules, TheHiddenCloudChoiceCountsForTheAtLeastOneRule)
{
    // Logged out, the dialog has no cloud row, but the stored true still counts as a source. With
    // local unchecked the scan starts on the cloud alone, giving {true, false, false}, instead of
    // being refused for having no source.
    preferences().write(client::kCloudPlatformKey, true);
    openAsking();
    box("scanLocalNetwork")->setChecked(false);
    dialog()->confirmButton()->click();
    closeDialog();
    ASSERT_TRUE(support::waitUntil([&] { return page->isScanning(); }));
    EXPECT_EQ(flagsOf(page->discoveryFlags()), std::make_tuple(true, false, false));
    EXPECT_EQ(preferences().read(client::kLocalNetworkKey), false);
}

// Starts from a logged-in first run, where the scan begins by itself, so the first click on the
// scan button stops and the second one asks.
TEST_F(StartRules, TheScanButtonStoresItsChoicesAndStopsARunningScan)
{
    logIn();
    open();
    ASSERT_TRUE(support::waitUntil([&] { return page->isScanning(); }));
    EXPECT_EQ(find<QToolButton>("discoveryScan")->toolTip(), QStringLiteral("Stop Scan"));
    EXPECT_TRUE(shown("discoveryProgress"));
    EXPECT_TRUE(shown("discoveryScanningText"));
    EXPECT_FALSE(shown("discoveryEmptyStart"));

    // Stopping takes effect within the click, so the page and its service are checked without a
    // wait.
    find<QToolButton>("discoveryScan")->click();
    EXPECT_FALSE(page->isScanning());
    EXPECT_FALSE(page->service().isDiscovering());
    EXPECT_EQ(find<QToolButton>("discoveryScan")->toolTip(), QStringLiteral("Start Scan"));

    find<QToolButton>("discoveryScan")->click();
    ASSERT_TRUE(support::waitUntil([&] { return dialog() != nullptr; }));
    ASSERT_NE(box("scanCloudPlatform"), nullptr);
    // Nothing was stored for auto discovery, and its default is on, so Auto Start comes up
    // checked.
    EXPECT_TRUE(box("scanLastCheckbox")->isChecked());
    box("scanCloudPlatform")->setChecked(false);
    box("scanLastCheckbox")->setChecked(false);
    dialog()->confirmButton()->click();
    closeDialog();
    ASSERT_TRUE(support::waitUntil([&] { return page->isScanning(); }));
    // The cloud row was shown this time, so its choice is stored too. Unchecking Auto Start stores
    // false for auto discovery.
    EXPECT_EQ(preferences().read(client::kCloudPlatformKey), false);
    EXPECT_EQ(preferences().read(client::kAutoDiscoveryKey), false);
    EXPECT_EQ(preferences().read(client::kLocalNetworkKey), true);
    EXPECT_EQ(flagsOf(page->discoveryFlags()), std::make_tuple(false, true, false));
}

TEST_F(StartRules, ACancelledOrDismissedButtonDialogChangesNothing)
{
    // These two values keep the page idle and without an offer, so the first dialog to appear is
    // the one from the button.
    preferences().write(client::kAutoDiscoveryKey, false);
    preferences().write(client::kNotAskStartScanKey, true);
    open();
    support::spinFor(100);
    // The first pass cancels and the second clicks the backdrop. Both change the boxes first, and
    // neither may store them; the offer's own cancel, by contrast, can store its last checkbox.
    for (bool byBackdrop : {false, true}) {
        find<QToolButton>("discoveryScan")->click();
        ASSERT_TRUE(support::waitUntil([&] { return dialog() != nullptr; }));
        box("scanLastCheckbox")->setChecked(true);
        box("scanLocalNetwork")->setChecked(false);
        if (byBackdrop) {
            // The click goes to the overlay around the dialog, near its corner, and so lands
            // beside the dialog and not on it.
            auto* overlay = client::ModalOverlay::holding(dialog());
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
        } else {
            dialog()->cancelButton()->click();
        }
        closeDialog();
    }
    EXPECT_FALSE(page->isScanning());
    EXPECT_EQ(preferences().read(client::kAutoDiscoveryKey), false);
    EXPECT_EQ(preferences().read(client::kLocalNetworkKey), std::nullopt);
}

// One confirmation: the three sources and the scanner's answers go in; acceptance, toast and
// notice are expected out.
struct ConfirmRow {
    const char* name;
    bool local;
    bool wifi;
    bool cloud;  // passed in hidden: logged out
    client::CanStartScan plain;
    // The scanner's answer when the user is asked for permission. Empty where the row sets no
    // separate answer.
    std::optional<client::CanStartScan> whenAsking;
    bool accepted;
    // Compared only for refused rows; accepted rows leave it empty.
    const char* toast;
    bool notice;  // the location notice was shown
};

class Confirm : public StartRules, public testing::WithParamInterface<ConfirmRow> {};

TEST_P(Confirm, NeedsOneSourceAndAWifiScanThePlatformAllows)
{
    const ConfirmRow& r = GetParam();
    // Wi-Fi and cloud come in through the preferences, before the dialog opens and takes them up.
    // Only the local box is set by hand.
    preferences().write(client::kWifiHotspotKey, r.wifi);
    preferences().write(client::kCloudPlatformKey, r.cloud);
    services.wifiScanner.answer = r.plain;
    services.wifiScanner.answerWhenAsking = r.whenAsking;
    openAsking();
    box("scanLocalNetwork")->setChecked(r.local);
    dialog()->confirmButton()->click();
    // The notice has closed again by the final check, so its appearance is remembered here.
    bool noticeSeen = false;
    if (r.notice) {
        ASSERT_TRUE(support::waitUntil([&] { return noticeOpen(); }));
        noticeSeen = true;
        EXPECT_EQ(find<QLabel>("locationNoticeTitle")->text(), QStringLiteral("Location Permission Notice"));
        // Up for at least 1200 ms, however quick the answer.
        services.clock.advance(client::kLocationNoticeMinMs - 1);
        // The fake clock is now 1 ms short of the minimum: at 1199 ms the notice must still be up,
        // with no toast and the dialog open behind it. The last millisecond lets it go.
        support::spinFor(50);
        EXPECT_TRUE(noticeOpen());
        EXPECT_EQ(toast(), QString());
        EXPECT_NE(dialog(), nullptr);
        services.clock.advance(1);
        EXPECT_TRUE(support::waitUntil([&] { return !noticeOpen(); }));
    }
    if (r.accepted) {
        closeDialog();
        EXPECT_TRUE(support::waitUntil([&] { return page->isScanning(); }));
        EXPECT_EQ(page->discoveryFlags().wifiHotspot, r.wifi);
    } else {
        EXPECT_TRUE(support::waitUntil([&] { return toast() == QString::fromUtf8(r.toast); }));
        EXPECT_NE(dialog(), nullptr);
        EXPECT_FALSE(page->isScanning());
        // A refusal stores nothing, even where the local box was checked, and leaves the dialog
        // open for another choice.
        EXPECT_EQ(preferences().read(client::kLocalNetworkKey), std::nullopt);
    }
    // For rows without a notice this also fails if one turned up after all.
    EXPECT_EQ(noticeSeen || noticeOpen(), r.notice);
    // The scanner is asked only when Wi-Fi is among the chosen sources.
    if (r.wifi)
        EXPECT_GE(services.wifiScanner.checks, 1);
    else
        EXPECT_EQ(services.wifiScanner.checks, 0);
}

using client::CanStartScan;
// wifi_allowed_once_asked first hears that permission is needed, shows the notice, then gets yes
// and starts. wifi_denied_when_asked has the hidden cloud choice as a second source and is still
// refused: a Wi-Fi scan that cannot run stops the whole start and is not just dropped from it.
INSTANTIATE_TEST_SUITE_P(
    Rows, Confirm,
    testing::Values(
        ConfirmRow{"no_source", false, false, false, CanStartScan::yes, {}, false,
                   "Please select at least one scanning method", false},
        ConfirmRow{"wifi_alone_allowed", false, true, false, CanStartScan::yes, {}, true, "", false},
        ConfirmRow{"wifi_not_supported", true, true, false, CanStartScan::notSupported, {}, false,
                   "Cannot scan nearby hotspots", true},
        ConfirmRow{"wifi_allowed_once_asked", true, true, false, CanStartScan::noLocationPermissionRequired,
                   CanStartScan::yes, true, "", true},
        ConfirmRow{"wifi_denied_when_asked", false, true, true, CanStartScan::noLocationPermissionRequired,
                   CanStartScan::noLocationPermissionDenied, false, "Cannot scan nearby hotspots", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartRules, AFailingQuestionIsNotSupported)
{
    preferences().write(client::kWifiHotspotKey, true);
    // The check itself fails here instead of giving an answer. The user sees the same notice and
    // toast as for an unsupported scan.
    services.wifiScanner.failCheck = true;
    openAsking();
    dialog()->confirmButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return noticeOpen(); }));
    // The toast follows the notice, so the full minimum has to pass on the fake clock first.
    services.clock.advance(client::kLocationNoticeMinMs);
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("Cannot scan nearby hotspots"); }));
    EXPECT_NE(dialog(), nullptr);
}

}  // namespace
}  // namespace discoverypage
