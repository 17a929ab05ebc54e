/*
 * Checks that a file unfit to serve as the native library is refused with a NativeLibraryError
 * whose text starts as expected. Each row supplies a path; the test opens it and then asks for a
 * send entry point, with one handler for an error from either step. The libraries used by the last
 * two rows must lie in the directory of the test program.
 */
#include "native_bridge/native_library.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using bindings::NativeLibrary;
using bindings::NativeLibraryError;

struct RefusalRow {
    std::string name;
    // Called inside the test, so that the path can lie in that test's own temporary directory.
    std::function<QString(const QTemporaryDir&)> file;  // the path to open
    std::string sendEntryPoint;                         // then looked up, unless empty
    QString textStart;                                  // %1: the path
};

void PrintTo(const RefusalRow& row, std::ostream* os) { *os << row.name; }

QString besideTheProgram(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

class NativeLibraryRefusal : public testing::TestWithParam<RefusalRow> {};

TEST_P(NativeLibraryRefusal, FailsWithTheLoadingError)
{
    QTemporaryDir dir;
    const QString path = GetParam().file(dir);
    const QString expected = GetParam().textStart.arg(path);
    try {
        auto library = NativeLibrary::open(path);
        (void)library->sendFunction(GetParam().sendEntryPoint);
        ADD_FAILURE() << "accepted";
    } catch (const NativeLibraryError& e) {
        // Only the start is compared, since the row does not fix what follows the final colon.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(expected)) << e.what();
    }
}

// Row names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, NativeLibraryRefusal,
    testing::Values(
        RefusalRow{"relative_path", [](const QTemporaryDir&) { return QStringLiteral("libwydata.so"); }, "",
                   QStringLiteral("native data library path is not absolute: %1")},
        RefusalRow{"no_library",
                   [](const QTemporaryDir& dir) {
                       // Goes out of scope on return, which closes the file and flushes the text
                       // to disk before the library is opened.
                       QFile file(dir.filePath(QStringLiteral("libwydata.so")));
                       EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                       file.write("not a library");
                       return file.fileName();
                   },
                   "", QStringLiteral("native data library not loaded: %1: ")},
        // Loaded in the process already, yet no entry point is taken from elsewhere.
        RefusalRow{"library_without_entry_points",
                   [](const QTemporaryDir&) { return besideTheProgram("libquorvane_app.so"); }, "",
                   QStringLiteral("native data library %1 has no wydata_interface_version: ")},
        RefusalRow{"send_entry_point_it_lacks", [](const QTemporaryDir&) { return besideTheProgram("libwydata.so"); },
                   "bridge_send_nothing", QStringLiteral("native data library %1 has no bridge_send_nothing: ")}),
    [](const auto& info) { return info.param.name; });

}  // namespace
