/*
 * Checks the sync dialog from both sides: what its buttons send to the native library, and what it
 * shows for progress coming back. Clicks end up as start or stop commands recorded by the fake
 * library, and the tests read the request from the last one. Progress travels the other way: a
 * pack is pushed into the fake and reaches the dialog once the event loop has run, so a push is
 * followed by deliver() before the dialog is read.
 */
#include "transfer_fixture.h"
#include "ui/device_home/transfer/measurement_sync.h"

namespace {

using bindings::SyncCommandStart;
using bindings::SyncCommandStop;
using bindings::SyncProgress;
using bindings::SyncState;

class SyncDialog : public transfertest::TransferFixture {
protected:
    client::MeasurementSync* open() { return client::openMeasurementSyncIfLocal(&window, *services, device, bloc); }
    [[nodiscard]] const bindings::SyncRequest& lastRequest() const
    {
        // Needs a recorded command, so tests assert the count first: back() on an empty list is
        // undefined. If the last command is not a start, std::get throws. The reference points
        // into the recorded command.
        return std::get<SyncCommandStart>(services.nativeData.syncCommands.back().value).request;
    }
    static SyncProgress progress(SyncState state, double percent = 0, std::optional<std::string> target = std::nullopt,
                                 std::optional<std::string> error = std::nullopt)
    {
        // Percent is on a scale of 0 to 100, not a fraction; the two zeros are counts the tests
        // here do not look at.
        return {state, 0, 0, percent, std::move(target), std::move(error)};
    }
};

TEST_F(SyncDialog, RefusedWithoutALocalAddress)
{
    // Clears the address the fixture set, and does so before opening, since the check belongs to
    // the opening call: it returns null and leaves a toast.
    services->instrument().rebase(QString());
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(toast(), QStringLiteral("Please connect to the device Wi-Fi before syncing data"));
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(SyncDialog, TheRequestNamesTheDataPortAndTheSelection)
{
    auto* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(popup()->titleLabel()->text(), QStringLiteral("Synchronize data"));
    EXPECT_EQ(dialog->syncButton()->text(), QStringLiteral("Synchronize data"));
    click(dialog->syncButton());
    ASSERT_EQ(services.nativeData.syncCommands.size(), 1u);
    EXPECT_EQ(lastRequest().baseUrl, "http://127.0.0.1:9999");
    EXPECT_EQ(lastRequest().dbPath, paths.getDatabasePath(QStringLiteral("WY0001")).toStdString());
    // Nothing was clicked beforehand, so a new dialog starts with the three targets selected and
    // without a time range; both ends of the request then stay unset.
    EXPECT_EQ(lastRequest().targetIds, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(lastRequest().startTime.has_value());
    EXPECT_FALSE(lastRequest().endTime.has_value());

    // The port is a setting, whatever the RPC port is.
    auto changed = services->network().get();
    // The dialog is already open when the port changes, and the next request carries 18099, so the
    // setting has to be read at the click and not kept from the opening.
    changed.syncPort = 18099;
    services->network().set(changed);
    selectOnly(dialog->targetsBlock(), {"2"});
    dialog->targetsBlock()->setRange(client::DayRange::ofDays({2026, 3, 1}, {2026, 3, 3}));
    click(dialog->syncButton());
    ASSERT_EQ(services.nativeData.syncCommands.size(), 2u);
    EXPECT_EQ(lastRequest().baseUrl, "http://127.0.0.1:18099");
    EXPECT_EQ(lastRequest().targetIds, (std::vector<std::string>{"2"}));
    EXPECT_TRUE(lastRequest().startTime.has_value());
    EXPECT_TRUE(lastRequest().endTime.has_value());

    dialog->targetsBlock()->allToggle()->click();  // some → all
    dialog->targetsBlock()->allToggle()->click();  // all → none
    click(dialog->syncButton());
    EXPECT_EQ(toast(), QStringLiteral("Select at least one target"));
    // Still two commands: an empty selection is stopped in the dialog and sends nothing.
    EXPECT_EQ(services.nativeData.syncCommands.size(), 2u);
}

TEST_F(SyncDialog, EachPackRedrawsTagsPanelsAndTheButton)
{
    auto* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Opening logs the progress once before a pack has come, hence the null.
    EXPECT_TRUE(logs.contains(QStringLiteral("同步进度:null")));
    // Text and percent are compared for running packs, the button for the others; the fields that
    // do not apply stay empty.
    struct Case {
        SyncProgress pack;
        QStringList tags;
        bool running;
        QString text, percent, button;
    };
    // The packs go to one dialog in turn, so each row also checks that the previous state is gone:
    // "Paused" has to replace "Completed", not join it. Only a finished sync offers
    // "Resynchronize"; after a stop or a failure the button has its first text again.
    const Case cases[] = {
        {progress(SyncState::running, 37.5, "7"), {}, true, "Syncing 7", "37.50%", {}},
        {progress(SyncState::running, 12), {}, true, "Syncing", "12.00%", {}},
        {progress(SyncState::finished, 100), {"Completed"}, false, {}, {}, "Resynchronize"},
        {progress(SyncState::stopped, 40), {"Paused"}, false, {}, {}, "Synchronize data"},
        {progress(SyncState::failed, 0, std::nullopt, "timeout"), {"Failed: timeout"}, false, {}, {}, "Synchronize data"},
    };
    for (const Case& c : cases) {
        services.nativeData.push(c.pack);
        deliver();
        EXPECT_EQ(dialog->tagTexts(), c.tags) << c.text.toStdString();
        // isVisibleTo asks whether the panel would show if the dialog did, so the answer does not
        // depend on the dialog being on screen.
        EXPECT_EQ(dialog->progressPanel()->isVisibleTo(dialog), c.running);
        if (c.running) {
            EXPECT_EQ(dialog->progressPanel()->textLabel()->text(), c.text);
            EXPECT_EQ(dialog->progressPanel()->percentLabel()->text(), c.percent);
        } else {
            EXPECT_EQ(dialog->syncButton()->text(), c.button);
        }
    }
    EXPECT_TRUE(logs.contains(QStringLiteral("同步进度:37.5")));
    services.nativeData.push(progress(SyncState::running, 37.5, "7"));
    deliver();
    // The bar counts hundredths of a percent, 37.5 × 100 = 3750, so it keeps the two decimals of
    // the label.
    EXPECT_EQ(dialog->progressPanel()->bar()->value(), 3750);
}

TEST_F(SyncDialog, PauseThenStoppedShowsTheSettingsAgain)
{
    auto* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // The running state comes from the pack alone; no start was sent, which is why the stop is the
    // first command recorded.
    services.nativeData.push(progress(SyncState::running, 10, "1"));
    deliver();
    click(dialog->progressPanel()->stopButton());
    ASSERT_EQ(services.nativeData.syncCommands.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<SyncCommandStop>(services.nativeData.syncCommands[0].value));
    services.nativeData.push(progress(SyncState::stopped, 10, "1"));
    deliver();
    EXPECT_EQ(dialog->tagTexts(), QStringList{"Paused"});
    EXPECT_TRUE(dialog->settingsPanel()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->syncButton()->text(), QStringLiteral("Synchronize data"));
}

TEST(SyncStop, ALibraryThatCannotTakeItIsALogLine)
{
    support::LogCapture logs;
    support::FakeNativeData native;
    client::sendSyncStop(native);
    ASSERT_EQ(native.syncCommands.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<SyncCommandStop>(native.syncCommands[0].value));
    // From here the fake fails the call. sendSyncStop has to swallow that and log the reason, as
    // an exception escaping it would fail the test.
    native.failure = QStringLiteral("no native library");
    client::sendSyncStop(native);
    EXPECT_TRUE(logs.contains(QStringLiteral("no native library")));
}

}  // namespace
