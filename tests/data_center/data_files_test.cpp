// Listing, deleting and the size and date texts of the data centre, on a real
// temporary folder.

#include "base/date_patterns.h"
#include "ui/pages/data_center/data_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using client::DataFileOps;

// The files' times are offsets from this one moment, so the expected order and the times compared
// in the listing are exact.
const QDateTime kBase(QDate(2026, 3, 5), QTime(7, 8));

// Takes a full path and does not create folders, so the parent has to exist already. A failed
// ASSERT ends this helper, while the calling test goes on.
void writeFile(const QString& path, qint64 bytes, const QDateTime& modified)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(QByteArray(bytes, 'x'));
    ASSERT_TRUE(file.flush());  // a later flush would stamp the time anew
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Gives each test its own temporary directory, removed afterwards with its contents. The two paths
// inside it are only names at first: tests create the folders they need, which lets one of them
// check that listing creates a missing folder.
class DataFiles : public testing::Test {
protected:
    QString in(const QString& name) const { return folder + u'/' + name; }

    // Declared before the two paths because their initialisers read it, and members are
    // initialised in the order of declaration.
    QTemporaryDir dir;
    QString folder = dir.path() + QStringLiteral("/Documents/Quorvane");
    QString outside = dir.path() + QStringLiteral("/outside");
    const DataFileOps& ops = DataFileOps::local();
};

TEST_F(DataFiles, ListsRegularFilesNewestFirstSkippingHiddenFoldersAndBrokenEntries)
{
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/project-1")));
    ASSERT_TRUE(QDir().mkpath(outside));
    writeFile(in(QStringLiteral("a.csv")), 1023, kBase);
    writeFile(in(QStringLiteral("b.xlsx")), 1024, kBase.addSecs(3600));
    // The hidden file and the one in the sub-folder carry the latest time, so either would stand
    // first if it were listed.
    writeFile(in(QStringLiteral(".hidden.csv")), 5, kBase.addSecs(7200));
    writeFile(in(QStringLiteral("project-1/inner.csv")), 5, kBase.addSecs(7200));
    // A link counts by its target: its time and size.
    writeFile(outside + QStringLiteral("/target.csv"), 1048576, kBase.addSecs(1800));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/target.csv"), in(QStringLiteral("link.csv"))));
    // A link to nothing has no status, a link to a folder is no file.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/gone.csv"), in(QStringLiteral("dangling.csv"))));
    ASSERT_TRUE(QFile::link(outside, in(QStringLiteral("folder-link"))));

    const client::DataListing listing = ops.list(folder);
    ASSERT_FALSE(listing.error);
    // By time the order is b.xlsx at 08:08, the link at 07:38 and a.csv at 07:08. The link keeps
    // its own path but shows the 1048576 bytes of its target.
    const std::vector<client::DataFile> expected{
        {in(QStringLiteral("b.xlsx")), kBase.addSecs(3600), 1024},
        {in(QStringLiteral("link.csv")), kBase.addSecs(1800), 1048576},
        {in(QStringLiteral("a.csv")), kBase, 1023},
    };
    EXPECT_EQ(listing.files, expected);
}

TEST_F(DataFiles, AMissingFolderIsCreatedWithItsParentsAndAnUnusableOneIsAFailure)
{
    // The base folder does not exist yet either, so this one call has to create the whole chain
    // down to q.
    const QString nested = folder + QStringLiteral("/p/q");
    const client::DataListing created = ops.list(nested);
    EXPECT_FALSE(created.error);
    EXPECT_TRUE(created.files.empty());
    EXPECT_TRUE(QFileInfo(nested).isDir());

    // A file where the folder should be: neither creatable nor listable.
    writeFile(in(QStringLiteral("plain")), 1, kBase);
    // This file could be written because the listing above had created the folder. A plain file
    // cannot be listed, and no folder can be made beneath it, so both calls report an error.
    EXPECT_TRUE(ops.list(in(QStringLiteral("plain"))).error);
    EXPECT_TRUE(ops.list(in(QStringLiteral("plain/below"))).error);
    EXPECT_TRUE(ops.list(QString()).error);
}

TEST_F(DataFiles, DeletesOnlyEntriesDirectlyInTheFolderAndALinkNotItsTarget)
{
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    ASSERT_TRUE(QDir().mkpath(outside));
    writeFile(in(QStringLiteral("a.csv")), 3, kBase);
    writeFile(in(QStringLiteral("sub/b.csv")), 3, kBase);
    writeFile(outside + QStringLiteral("/user.txt"), 3, kBase);
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/user.txt"), in(QStringLiteral("link.txt"))));

    // The path names a real file, yet it lies outside the given folder, so nothing may be removed.
    // The next call refuses a file one level too deep for the same reason.
    EXPECT_FALSE(ops.remove(folder, outside + QStringLiteral("/user.txt")));
    EXPECT_FALSE(ops.remove(folder, in(QStringLiteral("sub/b.csv"))));
    EXPECT_FALSE(ops.remove(folder, in(QStringLiteral("sub/../../outside/user.txt"))));
    // A folder directly inside is an entry but not a file to delete, and a missing file counts as
    // a failure, not as already done.
    EXPECT_FALSE(ops.remove(folder, in(QStringLiteral("sub"))));
    EXPECT_FALSE(ops.remove(folder, in(QStringLiteral("missing.csv"))));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/user.txt")));
    EXPECT_TRUE(QFileInfo::exists(in(QStringLiteral("sub/b.csv"))));
    EXPECT_TRUE(QFileInfo(in(QStringLiteral("sub"))).isDir());

    EXPECT_TRUE(ops.remove(folder, in(QStringLiteral("link.txt"))));
    // isSymLink() looks at the link itself, whereas exists() follows it to the target. The two
    // checks together show that the link went and its target stayed.
    EXPECT_FALSE(QFileInfo(in(QStringLiteral("link.txt"))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/user.txt")));
    EXPECT_TRUE(ops.remove(folder, in(QStringLiteral("a.csv"))));
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("a.csv"))));
}

TEST(DataCenterFolder, ASubFolderIdBecomesOneSafeFolderName)
{
    const QString docs = QStringLiteral("/docs");
    // No id means the documents folder itself.
    EXPECT_EQ(client::dataCenterFolder(docs, std::nullopt), docs);
    EXPECT_EQ(client::dataCenterFolder(docs, QStringLiteral("4f1c-9a")), QStringLiteral("/docs/4f1c-9a"));
    // Encoding the slash turns "../x" into the single name "..%2Fx", which stays below the
    // documents folder. A bare ".." has no slash to encode and would still mean the parent, so it
    // yields no folder.
    EXPECT_EQ(client::dataCenterFolder(docs, QStringLiteral("../x")), QStringLiteral("/docs/..%2Fx"));
    EXPECT_EQ(client::dataCenterFolder(docs, QStringLiteral("..")), std::nullopt);
    EXPECT_EQ(client::dataCenterFolder(docs, QString()), std::nullopt);
}

TEST(FileSize, StepsAtOneKibibyteAndOneMebibyte)
{
    // The unit is chosen from the byte count before rounding: 1048575 is still below one mebibyte,
    // so it shows as 1024.0 KB and not 1.0 MB. The last row is 5347738 bytes, just over 5.1 times
    // 1048576.
    const std::vector<std::pair<qint64, QString>> rows{
        {0, "0 B"},          {1023, "1023 B"},           {1024, "1.0 KB"},      {1536, "1.5 KB"},
        {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {5 * 1048576 + 104858, "5.1 MB"},
    };
    for (const auto& [bytes, text] : rows)
        EXPECT_EQ(client::formatFileSize(bytes), text) << bytes;
}

TEST(DatePatterns, OneNumericPatternPerLanguageAndTheTwentyFourHourTime)
{
    // Day and month have one digit, so padding shows: 05.03 in Russian, 5/3 for Hong Kong. The
    // hour 19 proves the 24-hour clock, and the 59 seconds are dropped, not rounded up to 19:09.
    const QDateTime moment(QDate(2026, 3, 5), QTime(19, 8, 59));
    const std::vector<std::tuple<l10n::Language, QString, QString>> rows{
        {l10n::Language::en_US, "M/d/yyyy", "3/5/2026 19:08"},
        {l10n::Language::ru_RU, "dd.MM.yyyy", "05.03.2026 19:08"},
        {l10n::Language::zh_CN, "yyyy/M/d", "2026/3/5 19:08"},
        {l10n::Language::zh_HK, "d/M/yyyy", "5/3/2026 19:08"},
    };
    for (const auto& [language, pattern, text] : rows) {
        EXPECT_EQ(client::numericDatePattern(language), pattern);
        EXPECT_EQ(client::formatDateTime(moment, language), text);
    }
    EXPECT_EQ(client::formatDate(moment, l10n::Language::ru_RU), QStringLiteral("05.03.2026"));
}

}  // namespace
