/*
 * Turns an inbox entry into the row a card shows, and derives a colour and a time text for it.
 * Text is cleaned up once, in fromInboxItem, so severityColor searches the shortened detail and
 * not the whole content. Fallback texts are stored in the row in the language of the table passed
 * in.
 */
#include "ui/pages/notification/notification_view_data.h"

#include "base/l10n/gen/app_l10n.h"

#include <QDateTime>
#include <QLocale>

namespace client {

NotificationViewData NotificationViewData::fromInboxItem(const cloud::UmsInboxItem& entry,
                                                         const l10n::AppL10n& table)
{
    NotificationViewData row;
    row.id = entry.id;
    row.title = entry.title.trimmed();
    if (row.title.isEmpty())
        row.title = table.inboxDefaultTitle();
    // Content "\n  \n Fan stopped \nSee log" gives "Fan stopped"; later lines are dropped.
    for (const QString& line : entry.content.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) {
            row.detail = trimmed;
            break;
        }
    }
    if (row.detail.isEmpty())
        row.detail = table.inboxNoDetails();
    row.level = entry.level;
    row.time = entry.createdAt;
    row.unread = !entry.readFlag;
    return row;
}

NotificationViewData NotificationViewData::copyWith() const
{
    NotificationViewData read = *this;
    read.unread = false;
    return read;
}

QColor severityColor(const NotificationViewData& row)
{
    struct Rule {
        const char* level;
        const char* words[2];
        QRgb color;
    };
    static const Rule kRules[] = {
        {"p0", {"critical", "危险"}, 0xF53F3F},
        {"p1", {"major", "重要"}, 0xFF7D00},
        {"p2", {"warning", "警告"}, 0xFFB400},
    };
    // Both sides are compared in lower case. Rule order beats the level: level "p2" with detail
    // "Critical fault" is red, because the p0 rule's words are tried before the p2 rule's level.
    const QString level = row.level.toLower();
    const QString detail = row.detail.toLower();
    for (const Rule& rule : kRules) {
        if (level == QLatin1String(rule.level))
            return QColor(rule.color);
        for (const char* word : rule.words) {
            if (detail.contains(QString::fromUtf8(word)))
                return QColor(rule.color);
        }
    }
    return QColor(0x2F6BFF);
}

QString notificationTimeText(qint64 ms, const l10n::AppL10n& table)
{
    if (ms < 1)
        return QStringLiteral("--");
    return QLocale(table.localeName())
        .toString(QDateTime::fromMSecsSinceEpoch(ms), QStringLiteral("yyyy/MM/dd HH:mm"));
}

}  // namespace client
