/*
 * Checks what happens to a running export when its process exits. Because exiting would end the
 * test program too, the parent test starts the same executable again with a filter that selects
 * the disabled child test, and passes the paths in environment variables. The child starts an
 * export, waits for its first post, prints a marker and exits. The parent then checks the output,
 * the exit status and the folder.
 */
#include "native_fixture.h"

#include "support/await.h"

#include "native_bridge/native_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>

namespace native_test {
namespace {

using bindings::ExportCommand;
using bindings::ExportCommandStart;

// Must match the suite and test name below. The DISABLED_ prefix keeps the child out of normal
// runs, where its exit would end the whole program.
const char* const kChildTest = "ExportQuitChild.DISABLED_StartsAnExportAndQuits";
constexpr const char* kMarker = "quitting with the export running";

// The process that quits: run by the test below in a program of its own.
TEST(ExportQuitChild, DISABLED_StartsAnExportAndQuits)
{
    const auto env = [](const char* name) { return qEnvironmentVariable(name).toStdString(); };
    bindings::NativeSignals nativeSignals;
    bool running = false;
    auto subscription = nativeSignals.exportProgress().listen([&](const auto&) { running = true; });
    auto bridge = std::make_unique<bindings::NativeBridge>(
        bindings::NativeLibrary::open(QCoreApplication::applicationDirPath() + QStringLiteral("/libwydata.so")),
        nativeSignals.table(), nullptr);
    bridge->start({env("QUIT_DATABASES"), env("QUIT_DOCUMENTS")});
    bindings::ExportRequest r;
    r.format = bindings::ExportFormat::xlsx;
    r.fields.r = true;
    r.dbPath = env("QUIT_DB");
    r.outputPath = env("QUIT_DOCUMENTS") + "/quit.xlsx";
    r.targetIds = {"t0"};
    bridge->send(ExportCommand(ExportCommandStart{r}));
    ASSERT_TRUE(support::waitUntil([&] { return running; }));
    std::printf("%s\n", kMarker);
    std::fflush(stdout);
    // std::exit does not destroy local objects, so the bridge is never closed by its destructor
    // here and the clean-up has to work without it.
    std::exit(0);
}

using ExportQuit = NativeLibraryTest;

TEST_F(ExportQuit, QuittingDuringAnExportStopsTheWorkerAndRemovesThePartFile)
{
    const QString db = makeBigDatabase(QStringLiteral("dev"), 1, 300000);
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUIT_DATABASES"), paths.getGlobalDatabasesPath());
    environment.insert(QStringLiteral("QUIT_DOCUMENTS"), temp.roots.documents);
    environment.insert(QStringLiteral("QUIT_DB"), db);
    // The quitting process leaves its application object behind on purpose.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + QLatin1String(kChildTest),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    // The time limit turns a worker that keeps the child from exiting into a failure instead of an
    // endless wait.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAllStandardOutput();
    // Needed besides the exit code: a filter that matches no test would also exit with 0 and leave
    // the folder empty.
    EXPECT_TRUE(output.contains(kMarker)) << output.toStdString() << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(QDir(temp.roots.documents).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(temp.roots.documents).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
}

}  // namespace
}  // namespace native_test
