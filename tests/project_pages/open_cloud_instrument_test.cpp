// Opening a platform device as an instrument, as every cloud screen does it: the
// saved row in each mode, the relay's cloud id and the pushed home screen, or the
// refusal toast when the ids cannot make a saved row or a database folder.

#include "project_pages/pages_fixture.h"

#include "instrument/rpc/wy_api_client.h"
#include "store/wy_device_repository.h"
#include "ui/device_home/open_cloud_instrument.h"

#include <QDir>
#include <QFile>

namespace {

using client::CloudInstrument;
using client::SavedRowMode;

// Whether a row for the serial is in the store before opening; a present one is seeded with the
// name "Old" and kOldCloud.
enum class Saved { absent, present };

struct OpenCase {
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char* name;
    SavedRowMode mode;
    Saved saved;
    QString cloudId;
    // Handed over untrimmed; the test trims it only for its own seeding and lookups.
    QString serial;
    // Expected: the row's name and cloud id afterwards (none: no row), and whether
    // the home screen was pushed (else the refusal toast).
    std::optional<QString> rowName;
    std::optional<QString> rowCloudId;
    bool pushed;
};

// Two distinct ids, so a case can tell whether a saved row kept its cloud id or took the one being
// opened.
const QString kCloud = QStringLiteral("c0000001-0000-4000-8000-000000000000");
const QString kOldCloud = QStringLiteral("c0000009-0000-4000-8000-000000000000");

class CloudOpening : public project_pages_test::PagesFixture {
protected:
    // Reads the row back through the repository, so the checks see what was stored; nullopt means
    // no row.
    std::optional<client::Device> saved(const QString& serial)
    {
        return support::await(services->deviceRepository().getSavedDeviceById(serial));
    }
};

class OpenCloudInstrument : public CloudOpening, public testing::WithParamInterface<OpenCase> {};

TEST_P(OpenCloudInstrument, StoresAimsAndPushesOrRefuses)
{
    const OpenCase& row = GetParam();
    if (row.saved == Saved::present)
        support::await(services->deviceRepository().saveDevice(row.serial.trimmed(), kOldCloud,
                                                               QStringLiteral("Old"), false, true));
    // A marker value: a refusal must leave it in place, while a push must replace it with the
    // cloud id.
    services->instrument().setDeviceUuid(QStringLiteral("before"));

    QWidget from(&window);
    from.show();
    const CloudInstrument device{row.cloudId, row.serial, QStringLiteral("New")};
    support::await(client::openCloudInstrument(&from, *services, device, row.mode, QStringLiteral("open: ")));

    const QString serial = row.serial.trimmed();
    // A serial of blanks trims to nothing and counts as having no row, without asking the
    // repository.
    const auto after = serial.isEmpty() ? std::nullopt : saved(serial);
    EXPECT_EQ(after ? std::optional<QString>(after->name) : std::nullopt, row.rowName);
    // The cloud id is itself optional, so a row lacking one would look the same as no row here;
    // the name check above tells them apart.
    EXPECT_EQ(after ? after->entityUuid : std::nullopt, row.rowCloudId);
    if (row.pushed) {
        // Must be an ASSERT, since the next lines index the first entry.
        ASSERT_EQ(screens.opened.size(), 1);
        EXPECT_EQ(screens.opened[0].name, QStringLiteral("device_overview"));
        EXPECT_EQ(screens.opened[0].inputs.value("deviceId", ""), client::str(serial));
        // Holds in MissingSaved too: the row keeps kOldCloud, yet the instrument is aimed at the
        // id that was opened.
        EXPECT_EQ(services->instrument().deviceUuid(), std::optional<QString>(kCloud));
        EXPECT_EQ(toastText(), QString());
    } else {
        EXPECT_TRUE(screens.opened.isEmpty());
        EXPECT_EQ(services->instrument().deviceUuid(), std::optional<QString>(QStringLiteral("before")));
        EXPECT_EQ(toastText(), QStringLiteral("Unknown device UUID. Cannot connect."));
    }
}

// The case using this expects plain kCloud in both the row and the instrument, so the padding has
// to be dropped before either is set.
const QString kPadded = QStringLiteral("  ") + kCloud + QStringLiteral(" ");

// For a row already saved as "Old" with kOldCloud, keepName changes only the cloud id,
// onlyWhenMissing changes nothing, and storeOrRefresh replaces both. With no row, each mode stores
// "New" with kCloud. A refusal writes nothing: EmptyCloudIdSaved still finds the old row although
// its mode would refresh it. "../x" is accepted while ".." alone is refused.
INSTANTIATE_TEST_SUITE_P(
    Modes, OpenCloudInstrument,
    testing::Values(
        OpenCase{"KeepNameNew", SavedRowMode::keepName, Saved::absent, kPadded, " WY01 ", "New", kCloud, true},
        OpenCase{"KeepNameSaved", SavedRowMode::keepName, Saved::present, kCloud, "WY01", "Old", kCloud, true},
        OpenCase{"MissingNew", SavedRowMode::onlyWhenMissing, Saved::absent, kCloud, "WY01", "New", kCloud, true},
        OpenCase{"MissingSaved", SavedRowMode::onlyWhenMissing, Saved::present, kCloud, "WY01", "Old", kOldCloud,
                 true},
        OpenCase{"RefreshNew", SavedRowMode::storeOrRefresh, Saved::absent, kCloud, "WY01", "New", kCloud, true},
        OpenCase{"RefreshSaved", SavedRowMode::storeOrRefresh, Saved::present, kCloud, "WY01", "New", kCloud, true},
        // An encoded folder name inside the databases root.
        OpenCase{"DotDotSlash", SavedRowMode::keepName, Saved::absent, kCloud, "../x", "New", kCloud, true},
        OpenCase{"DotDot", SavedRowMode::keepName, Saved::absent, kCloud, "..", std::nullopt, std::nullopt, false},
        OpenCase{"EmptySerial", SavedRowMode::keepName, Saved::absent, kCloud, "  ", std::nullopt, std::nullopt,
                 false},
        OpenCase{"ControlCharacter", SavedRowMode::keepName, Saved::absent, kCloud, "WY\x01", std::nullopt,
                 std::nullopt, false},
        OpenCase{"EmptyCloudId", SavedRowMode::keepName, Saved::absent, " ", "WY01", std::nullopt, std::nullopt,
                 false},
        OpenCase{"EmptyCloudIdSaved", SavedRowMode::storeOrRefresh, Saved::present, "", "WY01", "Old", kOldCloud,
                 false}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// Has no parameter, so these tests can use TEST_F; they cover folders and lifetime, which the
// table cannot express.
class OpenCloudInstrumentPaths : public CloudOpening {};

TEST_F(OpenCloudInstrumentPaths, ASerialWithSeparatorsWritesNothingOutsideTheDatabasesFolder)
{
    const QString support = services.roots().appSupport;
    // Taken before opening, so that whatever the opening adds beside the databases folder shows up
    // as a difference.
    const QStringList before = QDir(support).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QWidget from(&window);
    const CloudInstrument device{kCloud, QStringLiteral("../x"), QString()};
    support::await(client::openCloudInstrument(&from, *services, device, SavedRowMode::keepName, QString()));
    // Without a successful opening, the folder checks below would pass merely because nothing had
    // run.
    ASSERT_EQ(screens.opened.size(), 1);

    QStringList after = QDir(support).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QStringList expected = before;
    // The databases folder may first appear during this opening, so it is the one new entry
    // allowed.
    if (!expected.contains(QStringLiteral("databases")))
        expected.append(QStringLiteral("databases"));
    // Both lists are sorted because the appended entry sits last, wherever the directory listing
    // puts it.
    after.sort();
    expected.sort();
    EXPECT_EQ(after, expected);
    // Joined unencoded, databases/../x would resolve to this path.
    EXPECT_FALSE(QFileInfo::exists(support + QStringLiteral("/x")));
    const QString folder = client::AppPaths(services.roots()).getDatabasePath(QStringLiteral("../x"));
    // The trailing slash in the prefix keeps a sibling whose name merely starts with "databases"
    // from matching.
    EXPECT_TRUE(folder.startsWith(support + QStringLiteral("/databases/"))) << folder.toStdString();
    EXPECT_EQ(saved("../x")->name, QStringLiteral("../x")) << "a blank name takes the serial";
}

TEST_F(OpenCloudInstrumentPaths, AFolderLinkedOutsideTheDatabasesFolderIsRefused)
{
    const QString databases = client::AppPaths(services.roots()).getGlobalDatabasesPath();
    const QString outside = services.roots().documents + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(outside));
    // If the link could not be made, WY66 would be an ordinary serial and the refusal below would
    // prove nothing, hence the ASSERT.
    ASSERT_TRUE(QFile::link(outside, databases + QStringLiteral("/WY66")));
    QWidget from(&window);
    const CloudInstrument device{kCloud, QStringLiteral("WY66"), QStringLiteral("Linked")};
    support::await(client::openCloudInstrument(&from, *services, device, SavedRowMode::keepName, QString()));
    EXPECT_TRUE(screens.opened.isEmpty());
    EXPECT_EQ(toastText(), QStringLiteral("Unknown device UUID. Cannot connect."));
    // The refusal has to come before the row is stored, not just before the push.
    EXPECT_FALSE(saved("WY66"));
}

TEST_F(OpenCloudInstrumentPaths, AScreenClosedWhileStoringPushesNothing)
{
    // On the heap, because the test destroys it itself while the window lives on.
    auto* from = new QWidget(&window);
    const CloudInstrument device{kCloud, QStringLiteral("WY02"), QStringLiteral("Gone")};
    auto opening = client::openCloudInstrument(from, *services, device, SavedRowMode::keepName, QString());
    // Falls between starting the opening and awaiting it, so the rest of the work runs with its
    // originating widget gone.
    delete from;
    support::await(std::move(opening));
    EXPECT_TRUE(screens.opened.isEmpty());
    // Compared with kCloud because this test sets no starting value. Whether the row was stored is
    // left unchecked.
    EXPECT_NE(services->instrument().deviceUuid(), std::optional<QString>(kCloud));
}

}  // namespace
