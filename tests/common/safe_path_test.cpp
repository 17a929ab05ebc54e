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
    EXPECT_NE(safePathSegment(QStringLiteral("a/b")), safePathSegment(QStringLiteral("a%2Fb")));
}

TEST(SafePath, FileNameFromDisplayName)
{
    EXPECT_EQ(client::safeFileName(QStringLiteral("桥梁 A-1.v2")), QStringLiteral("桥梁 A-1.v2"));
    EXPECT_EQ(client::safeFileName(QStringLiteral("a/b\\c:d*e?\"<>|\n")), QStringLiteral("a_b_c_d_e______"));
    EXPECT_EQ(client::safeFileName(QStringLiteral("..hidden")), QStringLiteral("_.hidden"));
    EXPECT_EQ(client::safeFileName(QString()), QStringLiteral("_"));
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
    EXPECT_TRUE(client::isStrictlyInside(root, root + QStringLiteral("/not/yet/made")));
    EXPECT_FALSE(client::isStrictlyInside(root, root));
    EXPECT_FALSE(client::isStrictlyInside(root, root + QStringLiteral("/inner/../..")));
    EXPECT_FALSE(client::isStrictlyInside(root, root + QStringLiteral("/escape/file")));
    EXPECT_FALSE(client::isStrictlyInside(root, dir.path() + QStringLiteral("/rootsibling")));

    EXPECT_EQ(client::resolveInside(root, QStringLiteral("inner/x")), root + QStringLiteral("/inner/x"));
    EXPECT_FALSE(client::resolveInside(root, QStringLiteral("../outside")));
    EXPECT_FALSE(client::resolveInside(root, QStringLiteral("/etc")));
    EXPECT_FALSE(client::resolveInside(root, QString()));
}

}  // namespace
