/*
 * Converts the request flags to and from a JSON object and edits a header list whose names match
 * without case. Setting a header first drops every earlier one of that name, so a lookup, which
 * stops at the first match, finds the new value.
 */
#include "cloud/http_request.h"

namespace cloud {

InterceptorConfig InterceptorConfig::fromExtra(const client::Json& extra)
{
    // Only a JSON true sets a flag; the number 1 or the text "true" reads as false.
    const auto flag = [&](const char* key) {
        return extra.is_object() && extra.contains(key) && extra.at(key).is_boolean() && extra.at(key).get<bool>();
    };
    // Filled by position: the order must follow the field declarations.
    return {flag("ignoreLoading"), flag("ignoreErrors"), flag("resendRequest"), flag("isRetry")};
}

client::Json InterceptorConfig::toExtra() const
{
    client::Json out = client::Json::object();
    out["ignoreLoading"] = ignoreLoading;
    out["ignoreErrors"] = ignoreErrors;
    out["resendRequest"] = resendRequest;
    out["isRetry"] = isRetry;
    return out;
}

std::optional<QByteArray> RequestOptions::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return std::nullopt;
}

void RequestOptions::setHeader(const QByteArray& name, const QByteArray& value)
{
    removeHeader(name);
    headers.append({name, value});
}

void RequestOptions::removeHeader(const QByteArray& name)
{
    headers.removeIf([&](const Header& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

}  // namespace cloud
