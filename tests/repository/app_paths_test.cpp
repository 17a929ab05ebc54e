/*
 * Checks the folder layout that AppPaths derives from the documents and application support roots,
 * how an id from outside becomes one folder name, what deleting an instrument's data may touch,
 * and which files a picture scan picks up. The tests share the Paths fixture, whose roots lie in a
 * temporary folder, so files are really made and removed. The removal tests and the first scan
 * test lay out files with touch, make the call, and then compare the disk or the result with what
 * was laid out.
 */
#include "base/app_paths.h"

#include "support/log_capture.h"
#include "support/temp_roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using client::AppPaths;

// Makes an empty file together with its parent folders. A failed assertion here only leaves this
// function, so the calling test would go on without the file.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

class Paths : public testing::Test {
protected:
    // This must be declared before paths, which is built from its roots; members are constructed
    // in the order of declaration.
    support::TempRoots temp;
    AppPaths paths{temp.roots};
};

TEST_F(Paths, LayoutFromTheRoots)
{
    EXPECT_EQ(paths.getSaveDirectory(), temp.roots.documents);
    EXPECT_EQ(paths.getImagePath(QStringLiteral("ABC123")), temp.roots.documents + "/cameraImage/ABC123");
    EXPECT_EQ(paths.getCameraImagePath(QStringLiteral("ABC123"), 1), temp.roots.documents + "/cameraImage/ABC123/1");
    EXPECT_FALSE(QFileInfo::exists(paths.getImagePath(QStringLiteral("ABC123")))) << "picture paths create nothing";

    const QString databases = temp.roots.appSupport + "/databases";
    // This check has to come before getDatabasePath, because that call is what makes the folder.
    EXPECT_FALSE(QFileInfo::exists(databases));
    EXPECT_EQ(paths.getDatabasePath(QStringLiteral("ABC123")), databases + "/ABC123");
    EXPECT_TRUE(QFileInfo(databases).isDir()) << "the databases folder is made on demand";
    EXPECT_FALSE(QFileInfo::exists(databases + "/ABC123")) << "never the instrument's own folder";
}

struct IdCase {
    const char* id;
    const char* segment;  // nullptr: refused
};

// GoogleTest finds this by the argument's type and names a failing row by its id instead of by raw
// bytes.
void PrintTo(const IdCase& row, std::ostream* os) { *os << '"' << row.id << '"'; }

class OutsideIds : public Paths, public testing::WithParamInterface<IdCase> {};

TEST_P(OutsideIds, BecomeOneFolderInsideTheRoot)
{
    const IdCase& c = GetParam();
    const QString id = QString::fromUtf8(c.id);
    // An id that cannot name a folder must be refused by both path methods, so neither root can be
    // reached through it.
    if (!c.segment) {
        EXPECT_THROW((void)paths.getDatabasePath(id), client::PathError);
        EXPECT_THROW((void)paths.getImagePath(id), client::PathError);
        return;
    }
    const QString databases = paths.getGlobalDatabasesPath();
    EXPECT_EQ(paths.getDatabasePath(id), databases + "/" + QString::fromUtf8(c.segment));
    // The parent of the result is the databases folder itself, which proves that the id added
    // exactly one level.
    EXPECT_EQ(QFileInfo(paths.getDatabasePath(id)).absolutePath(), databases);
    EXPECT_EQ(paths.getImagePath(id), paths.getPicturesRoot() + "/" + QString::fromUtf8(c.segment));
}

// A slash inside an id is percent-encoded, so "../x" turns into the single name "..%2Fx". An id
// that starts with a slash, the parent name ".." and an empty id have no such form and throw.
INSTANTIATE_TEST_SUITE_P(Ids, OutsideIds,
                         testing::Values(IdCase{"WY-0001_a.b", "WY-0001_a.b"}, IdCase{"../x", "..%2Fx"},
                                         IdCase{"a/b", "a%2Fb"}, IdCase{"/etc", nullptr}, IdCase{"..", nullptr},
                                         IdCase{"", nullptr}));

TEST_F(Paths, RemovingDataStaysInsideTheRoots)
{
    const QString id = QStringLiteral("../x");
    // Data is laid out under both roots, since one removal has to clear the database folder and
    // the picture folder.
    touch(paths.getDatabasePath(id) + "/telemetry.db");
    touch(paths.getCameraImagePath(id, 0) + "/0_image_1.jpg");
    const QString outside = temp.roots.appSupport + "/x/keep.txt";  // where "../x" would lead
    touch(outside);

    EXPECT_TRUE(paths.removeDeviceData(id));
    EXPECT_FALSE(QFileInfo::exists(paths.getDatabasePath(id)));
    EXPECT_FALSE(QFileInfo::exists(paths.getImagePath(id)));
    EXPECT_TRUE(QFileInfo::exists(outside));
    // Only the instrument's own folder goes; the shared databases folder stays for the others.
    EXPECT_TRUE(QFileInfo(paths.getGlobalDatabasesPath()).isDir());
    EXPECT_TRUE(paths.removeDeviceData(QStringLiteral("never-seen"))) << "nothing to delete is fine";
}

TEST_F(Paths, RemovingRefusesAFolderLinkedOutside)
{
    const QString elsewhere = temp.path() + "/elsewhere";
    touch(elsewhere + "/precious.txt");
    // The parent folder must exist first, because making a link does not create it.
    QDir().mkpath(paths.getPicturesRoot());
    ASSERT_TRUE(QFile::link(elsewhere, paths.getImagePath(QStringLiteral("linked"))));

    // The call reports failure instead of deleting through the link, so the files behind it are
    // still there.
    EXPECT_FALSE(paths.removeDeviceData(QStringLiteral("linked")));
    EXPECT_TRUE(QFileInfo::exists(elsewhere + "/precious.txt"));
}

TEST_F(Paths, PictureScanTakesMatchingFilesPerCamera)
{
    support::LogCapture log;
    const QString id = QStringLiteral("ABC123");
    const QString root = paths.getImagePath(id);
    // The camera number comes from the folder, not from the file name: "x_image_12.jpg.bak" counts
    // for camera 0. The name needs digits after "_image_", but its start and its ending are free.
    touch(root + "/2/2_image_1700000000000.jpg");
    touch(root + "/2/notes.txt");
    touch(root + "/0/x_image_12.jpg.bak");
    touch(root + "/0/0_image_.jpg");
    touch(root + "/1/1_image_.jpg");  // no pictures: no entry
    touch(root + "/thumbs/0_image_5.jpg");
    touch(root + "/3_image_9.jpg");  // a file at the first level
    QDir().mkpath(root + "/2/3_image_4.jpg");  // a folder with a picture's name

    const auto scan = paths.scanPictures(id);
    // Camera 1 has only a file without digits, so it gets no key at all rather than an empty list.
    EXPECT_EQ(scan.keys(), (QList<qint64>{0, 2}));
    EXPECT_EQ(scan.value(2), QStringList{root + "/2/2_image_1700000000000.jpg"});
    EXPECT_EQ(scan.value(0), QStringList{root + "/0/x_image_12.jpg.bak"});
    // A folder whose name is not a number is skipped with a log line, and the scan goes on.
    EXPECT_TRUE(log.contains(QStringLiteral("无法解析时间戳: thumbs")));
}

TEST_F(Paths, PictureScanNeverFails)
{
    support::LogCapture log;
    // An instrument without a folder and an id that names none both give an empty result, so
    // callers need no error handling of their own.
    EXPECT_TRUE(paths.scanPictures(QStringLiteral("nothing-yet")).isEmpty());
    EXPECT_TRUE(paths.scanPictures(QStringLiteral("..")).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("读取目录时出错: ")));
}

}  // namespace
