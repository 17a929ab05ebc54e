/*
 * Checks the measurement export dialog from both ends: the commands it sends are collected in
 * services.nativeData, and the progress that a library would report is pushed back by hand. A
 * pushed pack reaches the dialog only through deliver(), so each push is followed by it before the
 * checks. The dialog shows one of two panels, settings or progress, and the state in the latest
 * pack decides which. No export runs here, so a test that needs an output file writes it itself.
 */
#include "transfer_fixture.h"
#include "ui/device_home/transfer/measurement_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>

namespace {

using bindings::ExportCommandStart;
using bindings::ExportCommandStop;
using bindings::ExportProgress;
using bindings::ExportState;

class ExportDialog : public transfertest::TransferFixture {
protected:
    client::MeasurementExport* open()
    {
        return client::showMeasurementExport(&window, *services, device, bloc);
    }
    // Needs at least one command, and the last one must be a start; std::get throws for a stop.
    // The reference points into the command list, so it must not be used after another command is
    // added.
    [[nodiscard]] const bindings::ExportRequest& lastRequest() const
    {
        return std::get<ExportCommandStart>(services.nativeData.exportCommands.back().value).request;
    }
    // Takes done before total, as the texts read ("50/200"), while the struct is filled with total
    // first. Swapping the two in either place would turn progress around.
    static ExportProgress progress(ExportState state, qint64 done = 0, qint64 total = 0,
                                   std::optional<std::string> error = std::nullopt)
    {
        return {state, total, done, std::move(error)};
    }
};

TEST_F(ExportDialog, OpensWithEverythingSelectedAndTheDefaults)
{
    auto* dialog = open();
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->titleLabel()->text(), QStringLiteral("Export"));
    EXPECT_EQ(popup()->requestedWidth(), 450);
    EXPECT_EQ(dialog->targetsBlock()->selection().selected(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(dialog->targetsBlock()->allToggle()->state(), client::TargetSelection::AllState::all);
    EXPECT_TRUE(dialog->targetsBlock()->rangeField()->showsPlaceholder());
    EXPECT_EQ(dialog->targetsBlock()->rangeField()->shownText(), QStringLiteral("Please select a time range"));
    QList<bool> fields;
    for (auto* tag : dialog->fieldTags())
        fields << tag->isChecked();
    // Five field tags in the order of ExportFields, with only the first two on by default.
    EXPECT_EQ(fields, (QList<bool>{true, true, false, false, false}));
    EXPECT_TRUE(dialog->csvChoice()->isChecked());
    // isVisibleTo() asks whether the panel would show if the dialog did, so the result does not
    // depend on the dialog being on screen.
    EXPECT_TRUE(dialog->settingsPanel()->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->progressPanel()->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->tagTexts().isEmpty());
}

TEST_F(ExportDialog, TheRequestFollowsTheChoices)
{
    // An XLSX file with the default name exists before the dialog opens. It must leave the CSV
    // name alone and push only the later XLSX export to another name.
    QDir().mkpath(services.roots().documents);
    QFile existing(services.roots().documents + QStringLiteral("/WY0001.xlsx"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    auto* dialog = open();
    // No range: neither bound; CSV is not held back by an XLSX of the same name.
    click(dialog->exportButton());
    ASSERT_EQ(services.nativeData.exportCommands.size(), 1u);
    {
        // The block ends the reference's life before the second export adds to the list it points
        // into.
        const auto& r = lastRequest();
        EXPECT_EQ(r.format, bindings::ExportFormat::csv);
        EXPECT_EQ(r.fields, (bindings::ExportFields{true, true, false, false, false}));
        EXPECT_EQ(r.outputPath, (services.roots().documents + QStringLiteral("/WY0001.csv")).toStdString());
        EXPECT_EQ(r.dbPath, paths.getDatabasePath(QStringLiteral("WY0001")).toStdString());
        // All targets are listed by id, not left out as a shorthand for "everything".
        EXPECT_EQ(r.targetIds, (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_FALSE(r.startTime.has_value());
        EXPECT_FALSE(r.endTime.has_value());
    }
    EXPECT_TRUE(logs.contains(QStringLiteral("_exportData-导出路径：") + services.roots().documents));
    EXPECT_TRUE(logs.contains(QStringLiteral("正在导出设备 WY0001 的数据")));

    // Selection order, a day range, other fields and XLSX (whose name is taken).
    selectOnly(dialog->targetsBlock(), {"3", "1"});
    dialog->targetsBlock()->setRange(client::DayRange::ofDays({2026, 3, 1}, {2026, 3, 3}));
    EXPECT_EQ(dialog->targetsBlock()->rangeField()->shownText(), QStringLiteral("2026-03-01 to 2026-03-03"));
    dialog->fieldTags()[0]->click();  // ΔX off
    dialog->fieldTags()[4]->click();  // R on
    dialog->xlsxChoice()->click();
    click(dialog->exportButton());
    ASSERT_EQ(services.nativeData.exportCommands.size(), 2u);
    const auto& r = lastRequest();
    EXPECT_EQ(r.format, bindings::ExportFormat::xlsx);
    EXPECT_EQ(r.fields, (bindings::ExportFields{false, true, false, false, true}));
    // WY0001.xlsx is taken, so the first free name carries the suffix _2.
    EXPECT_EQ(r.outputPath, (services.roots().documents + QStringLiteral("/WY0001_2.xlsx")).toStdString());
    // The ids go out in the order in which they were selected, 3 before 1, and are not sorted.
    EXPECT_EQ(r.targetIds, (std::vector<std::string>{"3", "1"}));
    // The range covers whole local days at UTC+1, both ends included. The start is 2026-03-01
    // 00:00:00.000 and the end 2026-03-03 23:59:59.999, which makes three days less one
    // millisecond: 259199999 ms apart.
    EXPECT_EQ(r.startTime, 1772319600000);
    EXPECT_EQ(r.endTime, 1772578799999);
}

TEST_F(ExportDialog, ValidationStopsBeforeSending)
{
    auto* dialog = open();
    dialog->targetsBlock()->allToggle()->click();  // all → none
    click(dialog->exportButton());
    EXPECT_EQ(toast(), QStringLiteral("Select at least one target"));

    dialog->targetsBlock()->allToggle()->click();  // none → all
    // These two tags are the ones on by default, so switching both off leaves no field. All
    // targets are selected again first, so that the target message cannot hide this one.
    dialog->fieldTags()[0]->click();
    dialog->fieldTags()[1]->click();
    click(dialog->exportButton());
    EXPECT_EQ(toast(), QStringLiteral("Please select at least one export field"));
    // Covers both attempts: neither click on export sent a command.
    EXPECT_TRUE(services.nativeData.exportCommands.empty());
}

TEST_F(ExportDialog, EachPackRedrawsTagsAndPanels)
{
    auto* dialog = open();
    struct Case {
        ExportProgress pack;
        QStringList tags;
        bool running;
        QString text, percent;
    };
    // The rows run in order on one dialog, so each also proves that the tags of the row before are
    // gone. 50 of 200 gives 25.00% and 1 of 3 gives 33.33%; a total of 0 gives 0.00% instead of a
    // division by zero. A failure without a text shows no tag. An error in a running pack shows
    // its tag while the progress panel stays open.
    const Case cases[] = {
        {progress(ExportState::running, 50, 200), {}, true, "Exporting... 50/200", "25.00%"},
        {progress(ExportState::running, 0, 0), {}, true, "Exporting... 0/0", "0.00%"},
        {progress(ExportState::finished, 200, 200), {"Export complete. Please go to Data Center to view."}, false, {}, {}},
        {progress(ExportState::stopped, 20, 200), {"Export Terminated"}, false, {}, {}},
        {progress(ExportState::failed, 0, 0, "disk full"), {"Export Failed: disk full"}, false, {}, {}},
        {progress(ExportState::failed), {}, false, {}, {}},
        {progress(ExportState::running, 1, 3, "slow disk"), {"Export Failed: slow disk"}, true, "Exporting... 1/3", "33.33%"},
    };
    for (const Case& c : cases) {
        services.nativeData.push(c.pack);
        deliver();
        EXPECT_EQ(dialog->tagTexts(), c.tags) << c.text.toStdString();
        // The two panels are checked as opposites: exactly one of them is visible after each pack.
        EXPECT_EQ(dialog->progressPanel()->isVisibleTo(dialog), c.running);
        EXPECT_EQ(dialog->settingsPanel()->isVisibleTo(dialog), !c.running);
        if (c.running) {
            EXPECT_EQ(dialog->progressPanel()->textLabel()->text(), c.text);
            EXPECT_EQ(dialog->progressPanel()->percentLabel()->text(), c.percent);
        }
    }
    // The last row left the bar at a third, so this pack shows that a total of 0 sets it back.
    services.nativeData.push(progress(ExportState::running, 0, 0));
    deliver();
    EXPECT_EQ(dialog->progressPanel()->bar()->value(), 0);
}

TEST_F(ExportDialog, StopSendsAndBackgroundClosesWhileTheWorkGoesOn)
{
    auto* dialog = open();
    // This dialog sent no start; a running pack alone is enough to bring up the progress panel and
    // its stop button.
    services.nativeData.push(progress(ExportState::running, 1, 4));
    deliver();
    click(dialog->progressPanel()->stopButton());
    ASSERT_EQ(services.nativeData.exportCommands.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ExportCommandStop>(services.nativeData.exportCommands[0].value));
    // Stopping only sends the command. The dialog stays open, since the end is reported by a later
    // pack.
    ASSERT_NE(popup(), nullptr);

    // Closing destroys the dialog, and the guarded pointer lets the test see this without touching
    // the dead object.
    QPointer<client::MeasurementExport> guard(dialog);
    click(dialog->progressPanel()->backgroundButton());
    EXPECT_TRUE(support::waitUntil([&] { return guard.isNull(); }));
    // A pack after closing reaches nobody; a reopened dialog starts afresh.
    services.nativeData.push(progress(ExportState::finished, 4, 4));
    deliver();
    auto* again = open();
    EXPECT_TRUE(again->tagTexts().isEmpty());
    EXPECT_TRUE(again->settingsPanel()->isVisibleTo(again));
    EXPECT_EQ(again->targetsBlock()->selection().selected(), (QStringList{"1", "2", "3"}));
}

TEST_F(ExportDialog, AnEmptyRangeSaysThereIsNothingToExportAndLeavesNoFile)
{
    auto* dialog = open();
    dialog->targetsBlock()->setRange(client::DayRange::ofDays({2026, 3, 1}, {2026, 3, 3}));
    click(dialog->exportButton());
    ASSERT_EQ(services.nativeData.exportCommands.size(), 1u);
    // The library writes the header and finds no row.
    const QString written = QString::fromStdString(lastRequest().outputPath);
    // The folder may not exist yet, because here no library has created it for the output.
    QDir().mkpath(QFileInfo(written).path());
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A header line after a UTF-8 byte-order mark, so the file is not empty in bytes. A check for
    // size zero would miss it.
    file.write("\xEF\xBB\xBFTarget ID,Time,\xCE\x94X,\xCE\x94Y\r\n");
    file.close();
    // A neighbour whose name begins with the same device number. It must survive, so the clean-up
    // may remove only the exact path of this export.
    QFile other(services.roots().documents + QStringLiteral("/WY0001_keep.csv"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    // Both packs wait together and arrive in one deliver(). The finished one with 0 of 0 is what
    // tells an empty export from a complete one.
    services.nativeData.push(progress(ExportState::running, 0, 0));
    services.nativeData.push(progress(ExportState::finished, 0, 0));
    deliver();
    EXPECT_EQ(dialog->tagTexts(),
              QStringList{"Nothing to export: the chosen targets have no readings in this range"});
    EXPECT_FALSE(QFileInfo::exists(written)) << "a header-only file stayed";
    EXPECT_TRUE(QFileInfo::exists(other.fileName()));

    // A later export with rows completes as before.
    click(dialog->exportButton());
    services.nativeData.push(progress(ExportState::finished, 3, 3));
    deliver();
    EXPECT_EQ(dialog->tagTexts(), QStringList{"Export complete. Please go to Data Center to view."});
}

TEST_F(ExportDialog, ACommandTheLibraryRefusesShowsAsAFailure)
{
    // Set before the click, so the start command itself fails and no pack ever comes.
    services.nativeData.failure = QStringLiteral("no native library");
    auto* dialog = open();
    click(dialog->exportButton());
    // No deliver() is needed, because the dialog shows the failure while handling the click. It
    // stays on the settings panel, ready for another try.
    EXPECT_EQ(dialog->tagTexts(), QStringList{"Export Failed: no native library"});
    EXPECT_TRUE(dialog->settingsPanel()->isVisibleTo(dialog));
}

}  // namespace
