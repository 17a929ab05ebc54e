/*
 * Turns the text of a received WebSocket frame into one typed message and gives messages a text
 * form for the log. parseWebsocketDataMessage parses the JSON, and websocketDataMsgFromJson picks
 * the message type from the members it finds and lets the matching reader fill it. Readers throw
 * on bad input, so a caller gets a complete message or an exception. isAuthAckMessage is meant to
 * be asked first, because an acknowledgement names neither kind of message and would be rejected
 * by the parser.
 */
#include "cloud/service/telemetry_updates.h"

#include "base/text_form.h"
#include "cloud/model/enum_names.h"
#include "cloud/service/page_readers.h"

#include <array>

namespace cloud {

using client::Json;
namespace json = client::json;

namespace {

constexpr std::array<const char*, 5> kCmdUpdateTypeNames{"ENTITY_DATA", "ALARM_DATA", "COUNT_DATA",
                                                         "NOTIFICATIONS_COUNT", "NOTIFICATIONS"};

// Keeps "no list" apart from "empty list": nullopt when there is no array under the key, an empty
// QList when the array has no items. An item that is not an object fails the whole list.
template <typename T, typename Reader>
std::optional<QList<T>> readList(const Json& map, std::string_view key, Reader read)
{
    const Json* list = json::readArrayOpt(map, key);
    if (!list)
        return std::nullopt;
    QList<T> out;
    for (const Json& item : *list)
        out.append(read(json::expectObject(item, key)));
    return out;
}

// Shared by entity and alarm updates, which differ in the page reader and in T::fromJson. The page
// in "data" and the list in "update" are independent; a frame may carry either, both or neither.
template <typename T>
DataUpdate<T> readDataUpdate(const Json& map, PageData<T> (*readPage)(const Json&))
{
    DataUpdate<T> out;
    out.readHeader(map);
    if (const Json* page = json::readObjectOpt(map, "data"))
        out.data = readPage(*page);
    out.update = readList<T>(map, "update", [](const Json& item) { return T::fromJson(item); });
    return out;
}

QString optIntText(const std::optional<int>& value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

template <typename T>
QString optListText(const std::optional<QList<T>>& list)
{
    return list ? client::listText(*list) : QStringLiteral("null");
}

}  // namespace

SubscriptionUpdate SubscriptionUpdate::fromJson(const Json& map)
{
    json::expectObject(map, "subscription update");
    SubscriptionUpdate out;
    out.subscriptionId = json::read<int>(map, "subscriptionId");
    out.errorCode = json::readOpt<int>(map, "errorCode");
    out.errorMsg = json::readOpt<QString>(map, "errorMsg");
    const Json& data = json::readObject(map, "data");
    for (const auto& [key, values] : data.items()) {
        json::expectArray(values, json::keyLabel(key));
        QList<TsValue> list;
        list.reserve(static_cast<qsizetype>(values.size()));
        for (const Json& pair : values)
            list.append(TsValue::fromJsonList(pair));
        // A key with an empty array is still added, with an empty list, so has() answers true for
        // it.
        out.data.append({client::qs(key), std::move(list)});
    }
    return out;
}

// A linear search by exact, case-sensitive name, as the entries are kept in a list to preserve the
// frame's order.
bool SubscriptionUpdate::has(const QString& key) const
{
    return std::any_of(data.begin(), data.end(), [&](const TsKeyValues& entry) { return entry.first == key; });
}

QString SubscriptionUpdate::toString() const
{
    QStringList entries;
    for (const auto& [key, values] : data)
        entries << key + QStringLiteral(": ") + client::listText(values);
    return QStringLiteral("SubscriptionUpdate{subscriptionId: ") + QString::number(subscriptionId)
        + QStringLiteral(", data: {") + entries.join(QStringLiteral(", ")) + QStringLiteral("}, errorCode: ")
        + optIntText(errorCode) + QStringLiteral(", errorMsg: ") + client::optText(errorMsg) + QLatin1Char('}');
}

// Fills the base part of a command update; the cases below call it before reading their own
// members. The id is required because the service routes by it, while the error members may be
// absent.
void CmdUpdate::readHeader(const Json& map)
{
    cmdId = json::read<int>(map, "cmdId");
    errorCode = json::readOpt<int>(map, "errorCode");
    errorMsg = json::readOpt<QString>(map, "errorMsg");
}

template <typename T>
QString DataUpdate<T>::toString() const
{
    return QStringLiteral("DataUpdate{data: ") + (data ? data->toString() : QStringLiteral("null"))
        + QStringLiteral(", update: ") + optListText(update) + QLatin1Char('}');
}

// The body of toString is in this source file, so the two types in use have to be instantiated
// here; another DataUpdate<T> whose toString is called elsewhere would need its own line or fail
// to link.
template struct DataUpdate<EntityData>;
template struct DataUpdate<AlarmData>;

QString EntityCountUpdate::toString() const
{
    return QStringLiteral("EntityCountUpdate{count: ") + QString::number(count) + QLatin1Char('}');
}

QString NotificationCountUpdate::toString() const
{
    return QStringLiteral("NotificationCountUpdate{totalUnreadCount: ") + QString::number(totalUnreadCount)
        + QLatin1Char('}');
}

QString NotificationsUpdate::toString() const
{
    return QStringLiteral("NotificationsUpdate{totalUnreadCount: ") + QString::number(totalUnreadCount)
        + QStringLiteral(", update: ") + (update ? update->toString() : QStringLiteral("null"))
        + QStringLiteral(", notifications: ") + optListText(notifications) + QLatin1Char('}');
}

// Never fails on bad input: text that does not parse, or is not an object, is simply no
// acknowledgement, and the real parser then reports the error.
bool isAuthAckMessage(const QString& text)
{
    const auto value = json::tryParse(text.toUtf8());
    if (!value || !value->is_object())
        return false;
    const auto cmdId = value->find("cmdId");
    const auto success = value->find("success");
    // The kinds are checked before the values are used: {"cmdId": 0, "success": true} passes,
    // while an id of "0" as text, or a success of 1, does not.
    return cmdId != value->end() && cmdId->is_number() && *cmdId == 0 && success != value->end()
        && success->is_boolean() && success->get<bool>();
}

WebsocketDataMsg websocketDataMsgFromJson(const Json& map)
{
    json::expectObject(map, "websocket data");
    // The type member is looked at first, so a frame that has both "cmdUpdateType" and
    // "subscriptionId" is read as a command update.
    if (const auto type = json::readOpt<QString>(map, "cmdUpdateType")) {
        // Upper-casing makes the match ignore case: "entity_data" is read like "ENTITY_DATA".
        switch (enumFromName<CmdUpdateType>(type->toUpper(), kCmdUpdateTypeNames)) {
        case CmdUpdateType::ENTITY_DATA:
            return readDataUpdate<EntityData>(map, &parseEntityDataPageData);
        // The two entity counts are not kept; they are read so that a value of the wrong kind
        // still fails the frame.
        case CmdUpdateType::ALARM_DATA: {
            (void)json::readOpt<int>(map, "allowedEntities");
            (void)json::readOpt<int>(map, "totalEntities");
            return readDataUpdate<AlarmData>(map, &parseAlarmDataPageData);
        }
        case CmdUpdateType::COUNT_DATA: {
            EntityCountUpdate out;
            out.readHeader(map);
            out.count = json::read<qint64>(map, "count");
            return out;
        }
        case CmdUpdateType::NOTIFICATIONS_COUNT: {
            NotificationCountUpdate out;
            out.readHeader(map);
            out.totalUnreadCount = json::read<qint64>(map, "totalUnreadCount");
            return out;
        }
        case CmdUpdateType::NOTIFICATIONS: {
            NotificationsUpdate out;
            out.readHeader(map);
            out.totalUnreadCount = json::read<qint64>(map, "totalUnreadCount");
            // "update" carries a single new notification and "notifications" a list; the
            // subscriber merges the first into the last list it delivered.
            if (const Json* update = json::readObjectOpt(map, "update"))
                out.update = PushNotification::fromJson(*update);
            out.notifications = readList<PushNotification>(
                map, "notifications", [](const Json& item) { return PushNotification::fromJson(item); });
            return out;
        }
        }
    }
    // Reached when no command type was given, as each case above returns.
    if (json::hasValue(map, "subscriptionId"))
        return SubscriptionUpdate::fromJson(map);
    throw client::JsonError("Unexpected type of websocket data");
}

WebsocketDataMsg parseWebsocketDataMessage(const QString& text)
{
    return websocketDataMsgFromJson(json::parse(text.toUtf8()));
}

}  // namespace cloud
