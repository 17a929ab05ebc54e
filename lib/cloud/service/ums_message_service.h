#pragma once

// The user's notification inbox (the platform's QevUmsInbox object). Holds a
// ZivService, which outlives it. Failures are those of ZivService::call; the
// replies themselves never fail to read.

#include "cloud/model/ums_inbox.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace cloud {

class ZivService;

// getMyInbox reads this many messages from the offset.
inline constexpr int kInboxPageSize = 10;

class UmsMessageService final {
public:
    explicit UmsMessageService(ZivService& ziv) : _ziv(ziv) {}

    [[nodiscard]] QCoro::Task<UmsInboxPage> getMyInbox(qint64 offset, bool unreadOnly);
    // True only when the platform answers a truth value that reads true.
    [[nodiscard]] QCoro::Task<bool> markRead(QString inboxId);
    // How many were marked; 0 when the reply gives no number.
    [[nodiscard]] QCoro::Task<qint64> markAllRead();
    // 0 when the reply gives no number.
    [[nodiscard]] QCoro::Task<qint64> getUnreadCount();

private:
    ZivService& _ziv;
};

}  // namespace cloud
