#pragma once

// The messages the telemetry WebSocket receives: subscription updates (keyed by
// "subscriptionId") and command updates (keyed by "cmdId", told apart by
// "cmdUpdateType"). Read strictly: a missing required member or a value of the
// wrong kind fails the whole frame. Text forms are for log lines only.

#include "base/json.h"
#include "cloud/model/alarm_data.h"
#include "cloud/model/entity_data.h"
#include "cloud/model/page_data.h"
#include "cloud/model/push_notification.h"
#include "cloud/model/ts_value.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace cloud {

enum class CmdUpdateType { ENTITY_DATA, ALARM_DATA, COUNT_DATA, NOTIFICATIONS_COUNT, NOTIFICATIONS };

// One key with its values, as the frame listed them.
using TsKeyValues = std::pair<QString, QList<TsValue>>;

struct SubscriptionUpdate {
    int subscriptionId = 0;
    std::optional<int> errorCode;
    std::optional<QString> errorMsg;
    QList<TsKeyValues> data;  // in the frame's key order

    [[nodiscard]] static SubscriptionUpdate fromJson(const client::Json& map);
    [[nodiscard]] bool has(const QString& key) const;
    [[nodiscard]] QString toString() const;
};

struct CmdUpdate {
    int cmdId = 0;
    std::optional<int> errorCode;
    std::optional<QString> errorMsg;

    void readHeader(const client::Json& map);
};

template <typename T>
struct DataUpdate : CmdUpdate {
    std::optional<PageData<T>> data;
    std::optional<QList<T>> update;

    [[nodiscard]] QString toString() const;
};

using EntityDataUpdate = DataUpdate<EntityData>;
using AlarmDataUpdate = DataUpdate<AlarmData>;

struct EntityCountUpdate : CmdUpdate {
    qint64 count = 0;

    [[nodiscard]] QString toString() const;
};

struct NotificationCountUpdate : CmdUpdate {
    qint64 totalUnreadCount = 0;

    [[nodiscard]] QString toString() const;
};

struct NotificationsUpdate : NotificationCountUpdate {
    std::optional<PushNotification> update;
    std::optional<QList<PushNotification>> notifications;

    [[nodiscard]] QString toString() const;
};

using WebsocketDataMsg = std::variant<SubscriptionUpdate, EntityDataUpdate, AlarmDataUpdate, EntityCountUpdate,
                                      NotificationCountUpdate, NotificationsUpdate>;

// A JSON object whose "cmdId" is 0 and whose "success" is true.
[[nodiscard]] bool isAuthAckMessage(const QString& text);
// Throws JsonError for a frame that is not such a message ("Unexpected type of
// websocket data" when it names neither kind).
[[nodiscard]] WebsocketDataMsg parseWebsocketDataMessage(const QString& text);
[[nodiscard]] WebsocketDataMsg websocketDataMsgFromJson(const client::Json& map);

}  // namespace cloud
