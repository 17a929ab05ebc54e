#pragma once

// The reply conventions of the instrument: {code, msg, data}, judged by the caller
// with one of the rules below, and the messages read from a failed exchange.

#include "base/net/http_reply.h"

#include <QString>

#include <exception>
#include <optional>

namespace client {

class TransportError;

// The error value of calls that report a result instead of failing. An ApiError
// without a message is still a failure.
struct ApiError {
    std::optional<QString> message;

    bool operator==(const ApiError&) const = default;

    // Nothing when "code" (as text, trimmed, lower-cased) is "0" or "200" or "msg"
    // likewise is "success"; otherwise an ApiError with the reply's message, if any.
    [[nodiscard]] static std::optional<ApiError> tryFromResponse(const HttpReply& reply);
    // getRpcError of the failure, else the failure's own message.
    [[nodiscard]] static ApiError fromException(const TransportError& failure);
};

// The message to show for a failed exchange or refusal, read from the reply it carries:
// "msg", "message" or "error", then the same inside "response"; a relayed "Failed to
// process rpc command: "..."" gives the quoted text. Nothing for other failures.
[[nodiscard]] std::optional<QString> getRpcError(const std::exception& failure);
[[nodiscard]] std::optional<QString> getRpcError(const HttpReply& reply);

// The toast of the instrument's settings panels for a failed call: the reply's message
// as getRpcError reads it (so also "message" and "error"), else the transport
// failure's own text when it is not blank, else `fallback` (no route, a reply that
// does not parse). Masked as the log is.
[[nodiscard]] QString panelErrorText(const std::exception& failure, const QString& fallback);

// The log text of a failed exchange of the cloud connection form: the reply body's
// "msg" when it is a text, else the body itself (plain text, or the JSON text of an
// object without "msg"), else the failure's message; any other failure's own text.
// Masked as the log is.
[[nodiscard]] QString cloudErrorText(const std::exception& failure);

// The first of "msg", "message", "error" whose text, trimmed, is not empty.
[[nodiscard]] std::optional<QString> replyMessage(const Json& map);

// An explicit refusal: a map reply with "code" or "msg" that tryFromResponse fails.
// Replies without either member, or not maps, are not judged.
[[nodiscard]] bool isExplicitRefusal(const HttpReply& reply);

// The stricter rules some calls use. A number in "code" never equals the text "200".
// "code" is the text "200", or "msg" lower-cased (not trimmed) is "success".
[[nodiscard]] bool hasExactCodeOrSuccessInAnyCase(const HttpReply& reply);
// "code" is the text "200", or "msg" is exactly "success".
[[nodiscard]] bool hasExactCodeOrExactSuccess(const HttpReply& reply);
// "code" is the text "200".
[[nodiscard]] bool hasExactCode(const HttpReply& reply);

// The wake rule: refused only when "success" is exactly false, read in "data" when
// that is a map, else in the body itself. No body is accepted; a body that is not a
// map throws JsonError.
[[nodiscard]] bool isWakeAccepted(const HttpReply& reply);

}  // namespace client
