/*
 * Picks the text for a caught exception by trying its sources from the most specific: reply body,
 * own message, general description.
 */
#include "store/rpc_failure.h"

#include "base/net/transport_error.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/common/api_utils.h"

namespace client {

QString rpcFailureText(const std::exception& failure)
{
    const auto* http = dynamic_cast<const TransportError*>(&failure);
    if (!http)
        return describeError(failure);
    if (http->reply() && !http->reply()->body.is_null()) {
        const Json& body = http->reply()->body;
        // An object such as {"code": 5} has no "msg", so its whole body becomes the text.
        if (body.is_object() && body.contains("msg"))
            return valueText(body.at("msg"));
        return valueText(body);
    }
    return http->message().isEmpty() ? describeError(failure) : http->message();
}

}  // namespace client
