/*
 * Builds the debug-log texts of requests and replies. A request loses its password members first,
 * is then redacted and last written by valueText, while other values are dumped to JSON text and
 * redacted in that form.
 */
#include "client/api/common/rpc_log.h"

#include "client/api/common/api_utils.h"
#include "client/common/log.h"
#include "client/common/redact.h"

namespace client {
namespace {

Json withoutPasswords(const Json& value)
{
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            // The whole key is compared without regard to case: "Password" is dropped, "password2"
            // is kept for the redaction step. Recursion covers nested objects and lists.
            if (qs(it.key()).compare(QLatin1String("password"), Qt::CaseInsensitive) != 0)
                out[it.key()] = withoutPasswords(it.value());
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& item : value)
            out.push_back(withoutPasswords(item));
        return out;
    }
    return value;
}

}  // namespace

QString requestLogText(const Json& request)
{
    return valueText(redacted(withoutPasswords(request)));
}

QString valueLogText(const Json& value)
{
    return redactedBody(json::dump(value));
}

void logRefusedRequest(const Json& request, const HttpReply& reply)
{
    debugLog(QStringLiteral("rpc-error-request: ") + requestLogText(request));
    debugLog(QStringLiteral("rpc-error-response: ") + reply.logText());
}

}  // namespace client
