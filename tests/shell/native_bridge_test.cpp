#include "src/starter/native_bridge_start.h"
#include "support/await.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(NativeBridge, TheStartedBridgeHandsEachSignalToTheHandlerOfItsName)
{
    const QString path = shell::defaultNativeLibraryPath();
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    QByteArray received;
    shell::NativeSignalTable handlers;
    handlers[QStringLiteral("ExportProgress")] = [&](const QByteArray& message) { received = message; };
    EXPECT_NO_THROW(support::await(shell::initializeNative(std::move(handlers), path)));

    EXPECT_TRUE(shell::dispatchNativeSignal(QStringLiteral("ExportProgress"), QByteArray("\x01\x02", 2)));
    EXPECT_EQ(received, QByteArray("\x01\x02", 2));
    received.clear();
    EXPECT_FALSE(shell::dispatchNativeSignal(QStringLiteral("SyncProgress"), QByteArray("\x03", 1)));
    EXPECT_TRUE(received.isEmpty());
}

TEST(NativeBridge, RefusesARelativePathAndAFileThatIsNoLibrary)
{
    EXPECT_THROW(support::await(shell::initializeNative(shell::assignNativeSignal(), QStringLiteral("libwydata.so"))),
                 std::runtime_error);
    QTemporaryDir dir;
    const QString fake = dir.filePath(QStringLiteral("libwydata.so"));
    QFile f(fake);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a library");
    f.close();
    EXPECT_THROW(support::await(shell::initializeNative(shell::assignNativeSignal(), fake)), std::runtime_error);
}

}  // namespace
