/*
 * Turns raw replies into the typed values that the call table's rows hand back once an exchange
 * has succeeded. The readers differ in strictness: the target list tolerates missing or broken
 * parts, while the image settings and schedule readers let a reading error reach the caller.
 */
#include "instrument/rpc/wy_api_calls.h"

#include "base/log.h"
#include "base/text_form.h"
#include "instrument/rpc/common/api_exception.h"

namespace client {

QList<Target> readTargets(const HttpReply& reply)
{
    QList<Target> targets;
    // Tested before rpc_shape::data, which needs a map to read from.
    if (reply.body.is_null())
        return targets;
    const Json data = rpc_shape::data(reply);
    // Points into the local `data`, which must outlive the loop below.
    const Json* items = data.contains("targets") && data.at("targets").is_array() ? &data.at("targets") : nullptr;
    if (!items)
        return targets;
    debugLog(QStringLiteral("getTargets-len:%1").arg(items->size()));
    for (const auto& item : *items) {
        try {
            targets.append(Target::fromJson(json::expectObject(item, "target")));
        } catch (const std::exception& e) {
            // One unreadable target must not hide the others.
            debugLog(QStringLiteral("反序列化标靶失败:") + valueText(item));
            debugLog(QStringLiteral("反序列化标靶失败:") + describeError(e));
        }
    }
    return targets;
}

QList<IspItem> readIspItems(const HttpReply& reply)
{
    const Json data = rpc_shape::data(reply);
    const Json& client = json::readObject(data, "client");
    QList<IspItem> items;
    // No catch here: one unreadable item fails the whole list.
    for (const auto& item : json::readArray(client, "isp"))
        items.append(IspItem::fromJson(item));
    return items;
}

MeasureScheduleResponse readMeasureScheduleReply(const HttpReply& reply)
{
    return MeasureScheduleResponse::fromRpcJson(rpc_shape::body(reply));
}

}  // namespace client
