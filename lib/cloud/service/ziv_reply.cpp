/*
 * Sorts a reply into a refusal, which is thrown, or a payload, which is returned; a reply that
 * arrives as text is decoded first and then judged like an object that came decoded.
 */
#include "cloud/service/ziv_reply.h"

#include "cloud/model/ziv_values.h"

#include <algorithm>
#include <limits>

namespace cloud {

using client::Json;

namespace {

std::optional<QString> refusalMessage(const Json& reply)
{
    const Json& msg = ziv::member(reply, "msg");
    if (!msg.is_null())
        return ziv::stringValue(msg);  // a blank "msg" does not fall back to "message"
    return ziv::stringValue(ziv::member(reply, "message"));
}

Json unwrapObject(const Json& reply)
{
    const auto status = ziv::intValue(ziv::member(reply, "status"));
    const Json& code = ziv::member(reply, "code");
    // A readable status decides alone: {"status":0,"code":"X"} passes, while {"code":"X"} without
    // a status is a refusal.
    if ((status && *status != 0) || (!status && !code.is_null())) {
        std::optional<int> statusValue;
        if (status) {
            // Clamped before the narrowing, so a status of 3000000000 becomes 2147483647 instead
            // of wrapping to a negative int.
            statusValue = static_cast<int>(
                std::clamp<qint64>(*status, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        }
        ThingsboardError refusal(refusalMessage(reply).value_or(QString::fromLatin1(kZivRequestFailed)),
                                 ThingsBoardErrorCode::general, statusValue);
        if (!code.is_null())
            refusal.error = code;
        throw refusal;
    }
    // An iterator tells an absent "data" from a null one: the first gives the whole object, the
    // second gives null.
    const auto data = reply.find("data");
    return data == reply.end() ? reply : *data;
}

}  // namespace

Json unwrapZivReply(const Json& body)
{
    if (body.is_string() && !body.get_ref<const std::string&>().empty()) {
        // Decoded once: a text holding a JSON text gives that text.
        const Json decoded = client::json::parse(QByteArray::fromStdString(body.get_ref<const std::string&>()));
        return decoded.is_object() ? unwrapObject(decoded) : decoded;
    }
    return body.is_object() ? unwrapObject(body) : body;
}

}  // namespace cloud
