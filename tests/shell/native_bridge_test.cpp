#include "src/starter/native_bridge_start.h"
#include "support/await.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(NativeBridge, LoadsTheLibraryBesideTheProgram)
{
    const QString path = shell::defaultNativeLibraryPath();
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_NO_THROW(support::await(shell::initializeNative(path)));
}

TEST(NativeBridge, RefusesARelativePathAndAFileThatIsNoLibrary)
{
    EXPECT_THROW(support::await(shell::initializeNative(QStringLiteral("libwydata.so"))), std::runtime_error);
    QTemporaryDir dir;
    const QString fake = dir.filePath(QStringLiteral("libwydata.so"));
    QFile f(fake);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a library");
    f.close();
    EXPECT_THROW(support::await(shell::initializeNative(fake)), std::runtime_error);
}

}  // namespace
