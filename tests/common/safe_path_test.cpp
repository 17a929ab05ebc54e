/*
 * Checks how text becomes part of a path and whether a path stays below a root directory. An id is
 * percent-encoded, so that different ids keep different names, or it is refused. A display name is
 * made to fit instead: forbidden characters are replaced and the length is cut. The containment
 * checks use real directories, because a symbolic link can lead out of the root without the path's
 * text showing it.
 */
#include "base/safe_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using client::safePathSegment;

TEST(SafePath, SegmentTable)
{
    struct Row {
        QString in;
        std::optional<QString> out;
    };
    // The two Chinese characters become six percent groups, one for each UTF-8 byte. A lone dot or
    // double dot names a directory and is refused, yet ../x is accepted: once its slash is encoded
    // it is an ordinary name. Text that starts with a slash is refused, not encoded.
    const std::vector<Row> rows = {
        {QStringLiteral("WY-M7_0012.a"), QStringLiteral("WY-M7_0012.a")},
        {QStringLiteral("../x"), QStringLiteral("..%2Fx")},
        {QStringLiteral("a/b"), QStringLiteral("a%2Fb")},
        {QStringLiteral("a b%"), QStringLiteral("a%20b%25")},
        {QStringLiteral("仪器"), QStringLiteral("%E4%BB%AA%E5%99%A8")},
        {QStringLiteral("\\..\\"), QStringLiteral("%5C..%5C")},
        {QString(), std::nullopt},
        {QStringLiteral("."), std::nullopt},
        {QStringLiteral(".."), std::nullopt},
        {QStringLiteral("/"), std::nullopt},
        {QStringLiteral("/etc/passwd"), std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(safePathSegment(row.in), row.out) << row.in.toStdString();
}

TEST(SafePath, DistinctIdsGiveDistinctSegments)
{
    // The percent sign is encoded as well, so the second id gives a%252Fb while the first gives
    // a%2Fb. Left as it is, both would name the same file.
    EXPECT_NE(safePathSegment(QStringLiteral("a/b")), safePathSegment(QStringLiteral("a%2Fb")));
}

TEST(SafePath, FileNameFromDisplayName)
{
    EXPECT_EQ(client::safeFileName(QStringLiteral("桥梁 A-1.v2")), QStringLiteral("桥梁 A-1.v2"));
    // Each forbidden character becomes one underscore, and the line break counts as one: the six
    // after e give six.
    EXPECT_EQ(client::safeFileName(QStringLiteral("a/b\\c:d*e?\"<>|\n")), QStringLiteral("a_b_c_d_e______"));
    // Replacing the first dot is enough, since the name then no longer starts with one. The empty
    // name below becomes an underscore, so there is a name to write to.
    EXPECT_EQ(client::safeFileName(QStringLiteral("..hidden")), QStringLiteral("_.hidden"));
    EXPECT_EQ(client::safeFileName(QString()), QStringLiteral("_"));
}

// A name past the file system's limit would fail the write: the stem is cut, the
// extension kept, never half a character.
TEST(SafePath, LongFileNameIsCutToTheLimit)
{
    // 304 bytes of one-byte characters, so the cut can land exactly on the limit. The a before the
    // extension shows that the stem was shortened.
    const QString pdf = client::safeFileName(QString(300, QLatin1Char('a')) + QStringLiteral(".pdf"));
    EXPECT_EQ(pdf.toUtf8().size(), client::kMaxFileNameBytes);
    EXPECT_TRUE(pdf.endsWith(QStringLiteral("a.pdf")));

    // 150 characters are 450 bytes, so the limit has to be counted in bytes. A whole character may
    // not fit in the last bytes, hence at most and not exactly.
    const QString wide = client::safeFileName(QString(150, QChar(0x6865)) + QStringLiteral(".jpg"));  // 3 bytes each
    EXPECT_LE(wide.toUtf8().size(), client::kMaxFileNameBytes);
    EXPECT_TRUE(wide.endsWith(QStringLiteral(".jpg")));
    // A character cut in half would decode to a replacement character and differ here.
    EXPECT_EQ(QString::fromUtf8(wide.toUtf8()), wide);

    QString emoji;
    for (int i = 0; i < 80; ++i)
        emoji += QString::fromUtf8("\xF0\x9F\x93\xB7");  // 4 bytes, a surrogate pair
    const QString cut = client::safeFileName(emoji);
    EXPECT_LE(cut.toUtf8().size(), client::kMaxFileNameBytes);
    EXPECT_FALSE(cut.back().isHighSurrogate());

    const QString shortName = QStringLiteral("report.pdf");
    EXPECT_EQ(client::safeFileName(shortName), shortName);
}

TEST(SafePath, StaysInsideRoot)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/root");
    QDir().mkpath(root + QStringLiteral("/inner"));
    QDir().mkpath(dir.path() + QStringLiteral("/outside"));
    // A link inside the root that points out of it.
    QFile::link(dir.path() + QStringLiteral("/outside"), root + QStringLiteral("/escape"));

    EXPECT_TRUE(client::isStrictlyInside(root, root + QStringLiteral("/inner")));
    // A path that does not exist yet still counts as inside, so a check can come before the
    // directory is made.
    EXPECT_TRUE(client::isStrictlyInside(root, root + QStringLiteral("/not/yet/made")));
    EXPECT_FALSE(client::isStrictlyInside(root, root));
    // One step up from inner is the root and the second leaves it, so the dots must be resolved
    // before comparing.
    EXPECT_FALSE(client::isStrictlyInside(root, root + QStringLiteral("/inner/../..")));
    // The file does not exist but the link before it does. The existing part has to be followed to
    // see that it ends outside.
    EXPECT_FALSE(client::isStrictlyInside(root, root + QStringLiteral("/escape/file")));
    // The path begins with the same letters as the root, so comparing text without a separator
    // would let it in.
    EXPECT_FALSE(client::isStrictlyInside(root, dir.path() + QStringLiteral("/rootsibling")));

    EXPECT_EQ(client::resolveInside(root, QStringLiteral("inner/x")), root + QStringLiteral("/inner/x"));
    EXPECT_FALSE(client::resolveInside(root, QStringLiteral("../outside")));
    EXPECT_FALSE(client::resolveInside(root, QStringLiteral("/etc")));
    // An empty part would give the root itself, which is not strictly inside.
    EXPECT_FALSE(client::resolveInside(root, QString()));
}

}  // namespace
