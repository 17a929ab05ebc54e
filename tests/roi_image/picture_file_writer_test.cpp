// The shared picture writer: names, safe folder names, temp file then rename, order
// of writes, refusals outside the pictures folder, and Save Image's files.

#include "services/picture_file_writer.h"
#include "support/await.h"
#include "support/temp_roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using client::PictureFileWriter;
using client::PictureWriteError;

// A file that cannot be opened reads as empty, so comparing with expected bytes also fails for a
// missing one.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class WriterTest : public testing::Test {
protected:
    [[nodiscard]] QString pictures() const { return temp.roots.documents + QStringLiteral("/cameraImage"); }

    support::TempRoots temp;
    PictureFileWriter writer{client::AppPaths(temp.roots)};
};

struct IdCase {
    const char* name;
    QString deviceId;
    QString folder;  // under cameraImage; empty: refused
};

class WriterIds : public WriterTest, public testing::WithParamInterface<IdCase> {};

TEST_P(WriterIds, BecomeOneFolderOrAreRefused)
{
    const auto& c = GetParam();
    if (c.folder.isEmpty()) {
        // A refused id shows in both forms: picturePath throws straight away, write fails through
        // its task. Neither may leave even the cameraImage folder behind.
        EXPECT_THROW((void)writer.picturePath(c.deviceId, 0, 5), client::PathError);
        EXPECT_TRUE(support::failureOf<client::PathError>(writer.write(c.deviceId, 0, 5, "x")));
        EXPECT_FALSE(QFileInfo::exists(pictures()));
        return;
    }
    const QString path = support::await(writer.write(c.deviceId, 2, 1'700'000'000'123, "jpeg"));
    EXPECT_EQ(path, pictures() + QLatin1Char('/') + c.folder + QStringLiteral("/2/2_image_1700000000123.jpg"));
    EXPECT_EQ(contentOf(path), QByteArray("jpeg"));
}

// A separator or a space is percent-escaped, which turns a/../b into the single segment
// a%2F..%2Fb, where the dots no longer lead anywhere. An id that is nothing but .. has nothing to
// escape and would name the parent, so it is refused like the empty one.
INSTANTIATE_TEST_SUITE_P(Table, WriterIds,
                         testing::Values(IdCase{"plain", QStringLiteral("WY0001"), QStringLiteral("WY0001")},
                                         IdCase{"separator", QStringLiteral("a/../b"), QStringLiteral("a%2F..%2Fb")},
                                         IdCase{"space", QStringLiteral("pier 3"), QStringLiteral("pier%203")},
                                         IdCase{"parent", QStringLiteral(".."), QString()},
                                         IdCase{"empty", QString(), QString()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriterTest, ReplacesThroughARenameAndLeavesNoTemporaryFile)
{
    const QString path = support::await(writer.write(QStringLiteral("WY0001"), 0, 7, "first"));
    (void)support::await(writer.write(QStringLiteral("WY0001"), 0, 7, "second"));
    EXPECT_EQ(contentOf(path), QByteArray("second"));
    // Hidden files are listed too, since a leftover temporary file could be one.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("0_image_7.jpg")});
}

TEST_F(WriterTest, WritesGivenTogetherLandInOrder)
{
    // The tasks are collected first and awaited later, so all twenty are handed in before the test
    // waits for any.
    std::vector<QCoro::Task<QString>> writes;
    // The contents differ in digit and in length, 5000 bytes up to 9 and 10000 from 10 on, so an
    // earlier write landing late or a mixed file would not match the last.
    for (int i = 0; i < 20; ++i)
        writes.push_back(writer.write(QStringLiteral("WY0001"), 0, 9, QByteArray::number(i).repeated(5000)));
    QString path;
    for (auto& write : writes)
        path = support::await(std::move(write));
    EXPECT_EQ(contentOf(path), QByteArray::number(19).repeated(5000));
}

TEST_F(WriterTest, AFolderBlockedByAFileFails)
{
    ASSERT_TRUE(QDir().mkpath(pictures() + QStringLiteral("/WY0001")));
    // A plain file takes the place of camera 0's folder, so the folder cannot be made; the message
    // has to name the path that failed.
    QFile blocker(pictures() + QStringLiteral("/WY0001/0"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto failure = support::failureOf<PictureWriteError>(writer.write(QStringLiteral("WY0001"), 0, 1, "x"));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(QString::fromUtf8(failure->what()).contains(QStringLiteral("WY0001/0")));
}

TEST_F(WriterTest, ALinkOutOfThePicturesFolderIsRefused)
{
    const QString outside = temp.path() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QDir().mkpath(pictures()));
    // The device folder itself is the link, so a writer that followed it would make the camera's
    // folder outside; the outside folder must therefore stay completely empty, not just free of
    // pictures.
    ASSERT_TRUE(QFile::link(outside, pictures() + QStringLiteral("/WY0001")));
    EXPECT_TRUE(support::failureOf<PictureWriteError>(writer.write(QStringLiteral("WY0001"), 0, 1, "x")));
    EXPECT_TRUE(QDir(outside).isEmpty());
}

TEST_F(WriterTest, AnUnwritableFolderFails)
{
    const QString folder = pictures() + QStringLiteral("/WY0001/0");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // An account such as root can write despite the mode, and then the failure below cannot be
    // provoked.
    if (QFileInfo(folder).isWritable())
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_TRUE(support::failureOf<PictureWriteError>(writer.write(QStringLiteral("WY0001"), 0, 1, "x")));
    // Gives the write right back so that the temporary tree can be removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

struct CanvasCase {
    const char* name;
    QString deviceId;
    QString file;  // in the documents folder
};

class CanvasNames : public WriterTest, public testing::WithParamInterface<CanvasCase> {};

// Save Image's file: the id as one segment, or the fixed token where it cannot be one.
TEST_P(CanvasNames, KeepTheFileInTheDocumentsFolder)
{
    // A solid colour lets one pixel prove that the saved file holds the capture, as PNG loses
    // nothing.
    QImage capture(40, 30, QImage::Format_ARGB32_Premultiplied);
    capture.fill(Qt::red);
    const QString path = support::await(writer.writeCanvas(capture, GetParam().deviceId, 5));
    EXPECT_EQ(path, temp.roots.documents + QLatin1Char('/') + GetParam().file);
    EXPECT_EQ(QImage(path).pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(QDir(temp.roots.documents).entryList(QDir::Files | QDir::Hidden), QStringList{GetParam().file});
}

// A slash inside the id is escaped, but one at the start gives the fixed token, as do the empty id
// and the dot names, which cannot stand as a segment. No capture in this table is refused for its
// id, whereas picturePath throws for .. and for the empty id.
INSTANTIATE_TEST_SUITE_P(
    Table, CanvasNames,
    testing::Values(CanvasCase{"plain", QStringLiteral("WY0001"), QStringLiteral("canvas_WY0001_5.png")},
                    CanvasCase{"separator", QStringLiteral("a/b"), QStringLiteral("canvas_a%2Fb_5.png")},
                    CanvasCase{"empty", QString(), QStringLiteral("canvas_unknown_5.png")},
                    CanvasCase{"dot", QStringLiteral("."), QStringLiteral("canvas_unknown_5.png")},
                    CanvasCase{"parent", QStringLiteral(".."), QStringLiteral("canvas_unknown_5.png")},
                    CanvasCase{"absolute", QStringLiteral("/etc/passwd"), QStringLiteral("canvas_unknown_5.png")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriterTest, ACaptureWithoutPixelsGivesNoImageData)
{
    // A default QImage is null and has nothing to encode, so the write must fail before a file
    // appears under the final name.
    const auto failure = support::failureOf<PictureWriteError>(writer.writeCanvas(QImage(), QStringLiteral("WY0001"), 5));
    ASSERT_TRUE(failure);
    EXPECT_STREQ(failure->what(), client::kNoImageData);
    EXPECT_FALSE(QFileInfo::exists(temp.roots.documents + QStringLiteral("/canvas_WY0001_5.png")));
}

}  // namespace

namespace {

// Camera 0's pictures kept, oldest first.
QStringList keptNames(const QString& folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    // Cuts the time out of the name and compares it as a number: 0_image_900.jpg gives 900.jpg
    // after the second underscore, then 900 before the dot. Compared as text, 1000 would come
    // before 900.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.section(QLatin1Char('_'), 2).section(QLatin1Char('.'), 0, 0).toLongLong() <
               b.section(QLatin1Char('_'), 2).section(QLatin1Char('.'), 0, 0).toLongLong();
    });
    return names;
}

TEST(WriterCap, KeepsTheNewestPicturesOfEachCameraPastTheCap)
{
    support::TempRoots temp;
    PictureFileWriter writer(client::AppPaths(temp.roots), 3);
    const QString id = QStringLiteral("WY0001");
    // Out of order and across a digit count, so the oldest is found by time, not by name.
    for (qint64 ms : {900, 1000, 950, 1100, 1200})
        (void)support::await(writer.write(id, 0, ms, "p"));
    for (qint64 ms : {5, 6})
        (void)support::await(writer.write(id, 1, ms, "p"));
    const QString camera0 = QFileInfo(writer.picturePath(id, 0, 1)).path();
    // Of 900, 1000, 950, 1100 and 1200 the two lowest go. Going by arrival would have kept 950 and
    // dropped 1000, and going by name would have kept 900 and 950.
    EXPECT_EQ(keptNames(camera0), (QStringList{"0_image_1000.jpg", "0_image_1100.jpg", "0_image_1200.jpg"}));
    EXPECT_EQ(keptNames(QFileInfo(writer.picturePath(id, 1, 1)).path()),
              (QStringList{"1_image_5.jpg", "1_image_6.jpg"}))
        << "another camera's pictures count on their own";
}

TEST(WriterCap, LeavesOtherFilesInTheFolderAlone)
{
    support::TempRoots temp;
    // With a cap of one the second picture forces a clean-up, and the text file lying beside it
    // must neither count nor be removed.
    PictureFileWriter writer(client::AppPaths(temp.roots), 1);
    const QString id = QStringLiteral("WY0001");
    const QString first = support::await(writer.write(id, 0, 10, "p"));
    const QString folder = QFileInfo(first).path();
    QFile other(folder + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    (void)support::await(writer.write(id, 0, 11, "p"));
    EXPECT_EQ(keptNames(folder), QStringList{"0_image_11.jpg"});
    EXPECT_TRUE(QFileInfo::exists(other.fileName()));
}

TEST(WriterCap, DefaultsToTwoThousandPictures)
{
    support::TempRoots temp;
    EXPECT_EQ(PictureFileWriter(client::AppPaths(temp.roots)).maxPerCamera(), 2000);
}

}  // namespace
