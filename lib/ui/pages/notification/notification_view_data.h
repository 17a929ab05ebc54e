#pragma once

// The inbox screen's rows: one inbox entry as the card shows it, its severity colour
// and its time text. Widget-free, so the rules can be checked on their own.

#include "cloud/model/ums_inbox.h"

#include <QColor>
#include <QList>
#include <QString>

namespace l10n {
class AppL10n;
}

namespace client {

enum class NotificationTab { unread, all };

struct NotificationViewData {
    QString id;
    QString title;   // trimmed; the table's default title when blank
    QString detail;  // the first non-blank content line, trimmed; the table's "no details" else
    QString level;   // as the platform gives it; only the colour reads it
    qint64 time = 0;  // ms since the epoch, 0 for none
    bool unread = false;

    bool operator==(const NotificationViewData&) const = default;

    // The fallbacks come from `table`, the one current when the page is loaded.
    [[nodiscard]] static NotificationViewData fromInboxItem(const cloud::UmsInboxItem& entry,
                                                            const l10n::AppL10n& table);
    // The same row, read.
    [[nodiscard]] NotificationViewData copyWith() const;
};

// One loaded page; a logged-out user gets neither rows nor more.
struct NotificationPageResult {
    QList<NotificationViewData> rows;
    bool hasMore = false;
    // Entries the platform returned, id-less ones included.
    qsizetype received = 0;
};

// The first rule that holds, level before words within a rule: p0 / "critical" /
// "危险" red, p1 / "major" / "重要" orange, p2 / "warning" / "警告" amber, else blue.
[[nodiscard]] QColor severityColor(const NotificationViewData& row);

// Local "yyyy/MM/dd HH:mm" in the table's locale; "--" below 1.
[[nodiscard]] QString notificationTimeText(qint64 ms, const l10n::AppL10n& table);

}  // namespace client
