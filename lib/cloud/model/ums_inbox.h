#pragma once

// The user's notification inbox as the platform's UMS object gives it.

#include "base/json.h"

#include <QList>
#include <QString>

namespace cloud {

struct UmsInboxItem {
    QString id;  // "inboxId", or "id" when that is absent or null
    QString title;
    QString content;
    QString level;
    qint64 createdAt = 0;  // ms since the epoch: "createdAt", or "createdTime"
    bool readFlag = false;

    [[nodiscard]] static UmsInboxItem fromJson(const client::Json& map);
};

struct UmsInboxPage {
    QList<UmsInboxItem> items;  // only items with an id
    // Elements of "items", the ones left out included: how far the platform's offset moved.
    qsizetype received = 0;
    bool hasMore = false;

    // "items" (non-object elements read as empty objects) and "hasMore"; "total",
    // "unreadCount" and "nextSince" are not used.
    [[nodiscard]] static UmsInboxPage fromJson(const client::Json& map);
};

}  // namespace cloud
