// An inbox entry as its card shows it, and the severity colour's rule order.

#include "base/l10n/gen/app_l10n.h"
#include "ui/pages/notification/notification_view_data.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using client::NotificationViewData;

// The entry is built from title, content and readFlag; shownTitle and shownDetail are what the
// card must make of them.
struct EntryRow {
    const char* name;
    const char* title;
    const char* content;
    bool readFlag;
    const char* shownTitle;
    const char* shownDetail;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints its name instead of
// the struct's raw bytes.
void PrintTo(const EntryRow& row, std::ostream* os) { *os << row.name; }

class EntryToRow : public testing::TestWithParam<EntryRow> {};

TEST_P(EntryToRow, TitleDetailAndUnread)
{
    cloud::UmsInboxItem entry;
    entry.id = QStringLiteral("m1");
    entry.title = QString::fromUtf8(GetParam().title);
    entry.content = QString::fromUtf8(GetParam().content);
    entry.level = QStringLiteral("P1");
    entry.createdAt = 1767005000000;
    entry.readFlag = GetParam().readFlag;
    const auto row = NotificationViewData::fromInboxItem(entry, l10n::AppL10n::of());
    EXPECT_EQ(row.id, entry.id);
    EXPECT_EQ(row.title, QString::fromUtf8(GetParam().shownTitle));
    EXPECT_EQ(row.detail, QString::fromUtf8(GetParam().shownDetail));
    EXPECT_EQ(row.level, QStringLiteral("P1")) << "kept as given";
    EXPECT_EQ(row.time, 1767005000000);
    EXPECT_EQ(row.unread, !GetParam().readFlag);
    // Called without arguments, copyWith gives a row that counts as read, whatever the original
    // was, and carries the title over.
    EXPECT_FALSE(row.copyWith().unread);
    EXPECT_EQ(row.copyWith().title, row.title);
}

// A title of nothing but white space falls back to the default text. The detail is the first
// non-blank line, trimmed: "\n   \n  third line \nfourth" skips two blank lines, gives "third
// line" and drops "fourth".
INSTANTIATE_TEST_SUITE_P(
    Entries, EntryToRow,
    testing::Values(EntryRow{"plain", "Alarm", "Crack found", false, "Alarm", "Crack found"},
                    EntryRow{"trimmed", "  Alarm \t", "  Crack found  ", true, "Alarm", "Crack found"},
                    EntryRow{"blank title", " \t ", "x", false, "Message Notification", "x"},
                    EntryRow{"third line", "T", "\n   \n  third line \nfourth", false, "T", "third line"},
                    EntryRow{"empty content", "T", "", false, "T", "No details"},
                    EntryRow{"blank lines only", "T", " \n\t\n ", true, "T", "No details"}));

TEST(NotificationTime, PatternInLocalTimeOrDashes)
{
    const auto& t = l10n::AppL10n::of();
    // Built from a local calendar time, so the expected text holds in whatever zone the test runs.
    // The 59 seconds are cut off, not rounded up to 08:08.
    const qint64 ms = QDateTime(QDate(2026, 3, 5), QTime(8, 7, 59), Qt::LocalTime).toMSecsSinceEpoch();
    EXPECT_EQ(client::notificationTimeText(ms, t), QStringLiteral("2026/03/05 08:07"));
    EXPECT_EQ(client::notificationTimeText(0, t), QStringLiteral("--"));
    EXPECT_EQ(client::notificationTimeText(-5, t), QStringLiteral("--"));
}

struct ColourRow {
    const char* level;
    const char* detail;
    QRgb colour;
};

void PrintTo(const ColourRow& row, std::ostream* os) { *os << row.level << " / " << row.detail; }

class SeverityColour : public testing::TestWithParam<ColourRow> {};

TEST_P(SeverityColour, FirstRuleThatHolds)
{
    NotificationViewData row;
    row.level = QString::fromUtf8(GetParam().level);
    row.detail = QString::fromUtf8(GetParam().detail);
    EXPECT_EQ(client::severityColor(row), QColor(GetParam().colour));
    EXPECT_EQ(client::severityColor(row).alpha(), 255);
}

// The alpha byte is left at zero here; QColor's QRgb constructor ignores it and makes the colour
// opaque.
constexpr QRgb kRed = 0xF53F3F;
constexpr QRgb kOrange = 0xFF7D00;
constexpr QRgb kAmber = 0xFFB400;
constexpr QRgb kBlue = 0x2F6BFF;

// The rules run red, orange, amber, then blue for the rest, and a rule holds on its level or on a
// word in the detail, in either letter case. So P0 with "just a warning" stays red, p1 with
// "warning only" stays orange, and p3 is coloured by its words alone.
INSTANTIATE_TEST_SUITE_P(
    Rules, SeverityColour,
    testing::Values(ColourRow{"P0", "all fine, just a warning", kRed}, ColourRow{"p0", "", kRed},
                    ColourRow{"p3", "CRITICAL tilt", kRed}, ColourRow{"", "已达危险值", kRed},
                    ColourRow{"p1", "warning only", kOrange},
                    ColourRow{"p2", "a major warning", kOrange},  // rule 2's words before rule 3's level
                    ColourRow{"p3", "重要通知", kOrange}, ColourRow{"P2", "", kAmber},
                    ColourRow{"p9", "Warning: battery", kAmber}, ColourRow{"p3", "警告", kAmber},
                    ColourRow{"p3", "weekly report", kBlue}, ColourRow{"", "", kBlue},
                    ColourRow{"p0 ", "", kBlue}));  // the level is compared whole, not trimmed

}  // namespace
