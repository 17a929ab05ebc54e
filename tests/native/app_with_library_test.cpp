// The export and sync dialogs against the built library, as a user runs them: the
// services' roots and network settings reach the library through the setup the run
// gives it, and a setting changed later follows.

#include "library_native_data.h"

#include "support/await.h"
#include "support/fake_displacement_history.h"
#include "support/fake_instrument.h"
#include "support/test_services.h"

#include "base/app_paths.h"
#include "instrument/rpc/wy_api_client.h"
#include "state/target_bloc.h"
#include "state/target_repository.h"
#include "state/wy_device_bloc.h"
#include "store/device_database.h"
#include "store/m7_target_pan_tilt.h"
#include "store/telemetry_repository.h"
#include "store/wy_device_repository.h"
#include "ui/device_home/transfer/measurement_export.h"
#include "ui/device_home/transfer/measurement_sync.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

namespace native_test {
namespace {

using client::Json;

// Time of the first reading in milliseconds; the stored ones follow it a second apart.
constexpr qint64 kFirst = 1700000000000;
constexpr int kReadings = 30;

// A test calls build() before anything else, because the pointers below stay null until then. Each
// test picks the time-out that the services start with.
class AppWithLibrary : public testing::Test {
protected:
    // The preference file holds `timeoutMs` as the instrument reply time-out before
    // the services load it.
    void build(int timeoutMs = 15000)
    {
        {
            // The inner scope destroys the QSettings object, which writes the file out before the
            // services are asked for their settings. The local `network` hides the member of that
            // name.
            auto network = support::loopbackNetworkSettings();
            network.instrumentRequestTimeoutMs = timeoutMs;
            // Sync traffic goes to the fake instrument's own port, so the library's requests are
            // answered there.
            network.syncPort = instrument.port();
            QSettings file(services.preferencePath(), QSettings::IniFormat);
            network.save(file);
        }
        services.otherNativeData = &library;
        services->instrument().rebase(instrument.baseUrl());
        // The library gets its roots and settings from the services, so it can start only after
        // the preference file is written and the services are in use.
        library.start(client::nativeSetup(services->roots(), services->network().get()));

        Json list = Json::array();
        for (const char* id : {"T1", "T2"}) {
            list.push_back(client::Target::create(QStringLiteral("t") + QLatin1String(id),
                                                  client::DisplayRect{100, 100, 200, 200}, QLatin1String(id))
                               .convertToJson());
        }
        // Has to be in the fake before RequestTargets below asks for the list.
        instrument.targets = list;
        // Built from the bottom up, each object receiving ones made before it. The members are
        // declared in the same order, so destruction runs from the bloc back to the paths.
        paths = std::make_unique<client::AppPaths>(services->roots());
        database = std::make_unique<client::DeviceDatabase>(*paths);
        network = services->network().get();
        repository = std::make_unique<client::WyDeviceRepository>(*database, services->instrument(), *paths, network,
                                                                  services.clock);
        device = std::make_unique<client::WyDeviceBloc>(QStringLiteral("WY0001"), QStringLiteral("127.0.0.1"),
                                                        *repository, services->instrument());
        panTilt = std::make_unique<client::M7TargetPanTilt>(services->instrument());
        store = std::make_unique<client::TargetRepository>(*device, services->instrument(), *panTilt, *paths,
                                                           services.clock);
        bloc = std::make_unique<client::TargetBloc>(*store, services->instrument(), services.clock);
        bloc->add(client::RequestTargets{});
        // The target count is checked as well, since a bloc that has not begun to load is not
        // loading either.
        ASSERT_TRUE(support::waitUntil([&] { return !bloc->state().isLoading && bloc->state().targets.size() == 2; }));
        window.resize(900, 800);
        window.show();
    }

    void TearDown() override
    {
        // A test that never got as far as the store has nothing running to stop.
        if (!store)
            return;
        // Both jobs are told to stop, whichever the test used, so that neither goes on while the
        // objects are taken down.
        library.send(bindings::ExportCommand(bindings::ExportCommandStop{}));
        library.send(bindings::SyncCommand(bindings::SyncCommandStop{}));
        support::processEvents();
        (void)support::await(store->database(QStringLiteral("WY0001")).query(QStringLiteral("SELECT 1")));
        support::processEvents();
        // Read last, after a final query on the store and two rounds of events, so that an error
        // raised late in the shutdown still fails the test.
        EXPECT_TRUE(library.uncaught.isEmpty()) << library.uncaught.join(u'\n').toStdString();
    }

    // The instrument's readings of both targets in its telemetry file, as the App keeps it.
    void storeReadings()
    {
        // The query's result is thrown away. It is made so that the repository creates the
        // telemetry file and its table, because OPEN_READWRITE alone does not create a missing
        // file.
        client::TelemetryRepository telemetry(*paths);
        (void)support::await(telemetry.queryTargetDisplacement(QStringLiteral("WY0001"), 0,
                                                               client::FilterMethod::none, 60000, 0, 0));
        // The repository lets go of the file before a second connection writes to it. That
        // connection waits up to 5000 ms for a lock.
        telemetry.closeDeviceDatabase(QStringLiteral("WY0001"));
        SQLite::Database db((paths->getDatabasePath(QStringLiteral("WY0001")) + QStringLiteral("/telemetry.db"))
                                .toStdString(),
                            SQLite::OPEN_READWRITE, 5000);
        // Only the target and the time are bound; the other seven values are the same in each row.
        SQLite::Statement insert(db, "INSERT INTO displacement VALUES (?, ?, 0.5, -0.5, 1, 2, 3, 0, 0)");
        for (const char* target : {"T1", "T2"}) {
            for (int i = 0; i < kReadings; ++i) {
                insert.bind(1, target);
                insert.bind(2, static_cast<std::int64_t>(kFirst + 1000LL * i));
                insert.exec();
                // A finished statement has to be reset before it can run again.
                insert.reset();
            }
        }
    }

    // Declaration order matters from here on: `history` is attached to `instrument`, and build()
    // hands the address of `library` to the services, so each is declared after what it relies on.
    support::FakeInstrument instrument{QStringLiteral("WY0001"), QStringLiteral("T8L")};
    support::FakeDisplacementHistory history{instrument};
    LibraryNativeData library;  // outlives the services
    support::TestServices services;
    std::unique_ptr<client::AppPaths> paths;
    std::unique_ptr<client::DeviceDatabase> database;
    client::NetworkSettings network;
    std::unique_ptr<client::WyDeviceRepository> repository;
    std::unique_ptr<client::WyDeviceBloc> device;
    std::unique_ptr<client::M7TargetPanTilt> panTilt;
    std::unique_ptr<client::TargetRepository> store;
    std::unique_ptr<client::TargetBloc> bloc;
    QWidget window;
};

TEST_F(AppWithLibrary, TheFirstExportOfAFreshProfileMakesTheDocumentsFolderAndCompletes)
{
    build();
    const QString documents = services->roots().documents;
    // path() gives the parent, so not even the folder above the documents folder may exist yet.
    // The export has to make both.
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(documents).path())) << "the profile is fresh";
    storeReadings();

    auto* dialog = client::showMeasurementExport(&window, *services, *device, *bloc);
    dialog->exportButton()->click();
    // The wait ends on any tag, so a failed export shows its message in the next check and does
    // not run into the 30 s limit.
    ASSERT_TRUE(support::waitUntil([&] { return !dialog->tagTexts().isEmpty(); }, 30000));
    EXPECT_EQ(dialog->tagTexts(), QStringList{QStringLiteral("Export complete. Please go to Data Center to view.")});

    QFile file(documents + QStringLiteral("/WY0001.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One header line and 30 readings for each of two targets make 61 line ends, the last line's
    // included.
    EXPECT_EQ(file.readAll().count("\r\n"), 1 + 2 * kReadings);
    // Hidden files are listed too, so a temporary file left beside the result would be noticed.
    EXPECT_EQ(QDir(documents).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("WY0001.csv")});
}

TEST_F(AppWithLibrary, TheSyncTimeOutIsTheInstrumentReplyTimeOutAtStartAndAfterAChange)
{
    build(300);
    history.addSeries(QStringLiteral("T1"), kFirst, kFirst + 10000, 1000);
    // The page itself is a good answer with no records. Its 5000 ms delay lies far beyond both
    // time-outs, 300 and 450 ms, so the time-out comes first.
    const auto slowPage = [&] { return instrument.ok(Json{{"records", Json::array()}}).delayed(5000); };
    history.failRequest(0, slowPage());
    // The second request is slowed as well, so that the sync after the change also meets a late
    // page.
    history.failRequest(1, slowPage());
    const std::string rpc = "http://127.0.0.1:" + std::to_string(instrument.port()) + "/api/rpc";

    // Gives a dialog only when the instrument counts as local, which the fake's loopback address
    // does here.
    auto* dialog = client::openMeasurementSyncIfLocal(&window, *services, *device, *bloc);
    ASSERT_NE(dialog, nullptr);
    const auto syncAndWait = [&] {
        // The old message may still be showing after the second click, so the wait is for tags
        // that are there and differ from it. This works because the two messages name different
        // times.
        const QStringList before = dialog->tagTexts();
        dialog->syncButton()->click();
        EXPECT_TRUE(support::waitUntil(
            [&] { return !dialog->tagTexts().isEmpty() && dialog->tagTexts() != before; }, 30000));
        return dialog->tagTexts();
    };
    EXPECT_EQ(syncAndWait(), QStringList{QString::fromStdString("Failed: " + rpc + ": timed out after 300 ms")});

    // The library is already running and the dialog stays open, so 450 can reach the sync only if
    // the changed setting is passed on.
    auto changed = services->network().get();
    changed.instrumentRequestTimeoutMs = 450;
    services->network().set(changed);
    EXPECT_EQ(syncAndWait(), QStringList{QString::fromStdString("Failed: " + rpc + ": timed out after 450 ms")});
}

}  // namespace
}  // namespace native_test
