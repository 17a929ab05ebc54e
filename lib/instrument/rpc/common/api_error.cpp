/*
 * Judges instrument replies and extracts the text to show or log when an exchange fails. The
 * tolerant readers pass the body through safeParse first, while the strict success rules and the
 * wake rule look at reply.body as it stands. Message lookup builds up from replyMessage through
 * getRpcError to the panel text; the cloud log text has its own search. Panel and cloud texts pass
 * through redaction, except the caller's fallback.
 */
#include "instrument/rpc/common/api_error.h"

#include "base/net/transport_error.h"
#include "base/redact.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/common/api_utils.h"

#include <QRegularExpression>

namespace client {
namespace {

// Turns a value of another kind into text, so a code of 200 and one of "200" look alike to the
// callers. Null counts as absent.
std::optional<QString> memberText(const Json& map, const char* key)
{
    auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    return valueText(*it);
}

bool codeIsText200(const Json& body)
{
    auto it = body.find("code");
    return it != body.end() && it->is_string() && it->get<std::string>() == "200";
}

// A body logged as an error text is cut here.
constexpr qsizetype kLoggedBodyLimit = 4096;

}  // namespace

std::optional<QString> replyMessage(const Json& map)
{
    if (!map.is_object())
        return std::nullopt;
    // The order sets the priority, and a blank text does not stop the search: {"msg": " ",
    // "error": "busy"} gives "busy".
    for (const char* key : {"msg", "message", "error"}) {
        if (auto text = memberText(map, key)) {
            const QString trimmed = text->trimmed();
            if (!trimmed.isEmpty())
                return trimmed;
        }
    }
    return std::nullopt;
}

std::optional<ApiError> ApiError::tryFromResponse(const HttpReply& reply)
{
    const Json body = safeParse(reply.body);
    // An ApiError without a message, not std::nullopt: an empty optional would mean success.
    if (!body.is_object())
        return ApiError{};
    const auto code = memberText(body, "code");
    const auto msg = memberText(body, "msg");
    const QString normalisedCode = code ? code->trimmed().toLower() : QString();
    // Either member is enough, so {"code": 500, "msg": "Success"} passes. A map with neither
    // member fails.
    if ((code && (normalisedCode == QLatin1String("0") || normalisedCode == QLatin1String("200")))
        || (msg && msg->trimmed().toLower() == QLatin1String("success")))
        return std::nullopt;
    return ApiError{replyMessage(body)};
}

ApiError ApiError::fromException(const TransportError& failure)
{
    if (auto message = getRpcError(failure))
        return ApiError{message};
    return ApiError{failure.message()};
}

std::optional<QString> getRpcError(const HttpReply& reply)
{
    const Json body = safeParse(reply.body);
    if (!body.is_object())
        return std::nullopt;
    auto message = replyMessage(body);
    // The nested "response" is consulted only when the outer map has no usable message.
    if (!message) {
        auto inner = body.find("response");
        if (inner != body.end() && inner->is_object())
            message = replyMessage(*inner);
    }
    if (!message)
        return std::nullopt;
    // The pattern must match the whole message, and the greedy group runs to the last quote, so
    // quotes inside the relayed text survive. A message that does not match is returned unchanged.
    static const QRegularExpression relayed(
        QRegularExpression::anchoredPattern(QStringLiteral(R"re(Failed to process rpc command:\s*"(.+)")re")));
    const auto match = relayed.match(*message);
    if (match.hasMatch())
        return match.captured(1);
    return message;
}

std::optional<QString> getRpcError(const std::exception& failure)
{
    if (const auto* refused = dynamic_cast<const RpcRefusedError*>(&failure))
        return getRpcError(refused->reply());
    const auto* http = dynamic_cast<const TransportError*>(&failure);
    if (!http || !http->reply())
        return std::nullopt;
    return getRpcError(*http->reply());
}

QString panelErrorText(const std::exception& failure, const QString& fallback)
{
    // A refusal whose reply has no message ends at the fallback, because RpcRefusedError is not a
    // TransportError and its own fixed text is not used.
    if (auto message = getRpcError(failure))
        return redactedText(*message);
    if (const auto* http = dynamic_cast<const TransportError*>(&failure)) {
        const QString own = http->message().trimmed();
        if (!own.isEmpty())
            return redactedText(own);
    }
    return fallback;
}

QString cloudErrorText(const std::exception& failure)
{
    const auto* http = dynamic_cast<const TransportError*>(&failure);
    if (!http)
        return redactedText(QString::fromUtf8(failure.what()));
    if (http->reply()) {
        const Json body = safeParse(http->reply()->body);
        if (body.is_object()) {
            const auto msg = body.find("msg");
            if (msg != body.end() && msg->is_string())
                return redactedText(QString::fromStdString(msg->get<std::string>()));
            return redactedJson(body, kLoggedBodyLimit);
        }
        // An empty text or a null body says nothing, so both fall through to the failure's own
        // message.
        if (body.is_string() && !body.get_ref<const std::string&>().empty())
            return redactedText(QString::fromStdString(body.get<std::string>()));
        if (!body.is_null() && !body.is_string())
            return redactedJson(body, kLoggedBodyLimit);
    }
    if (!http->message().isEmpty())
        return redactedText(http->message());
    return redactedText(QString::fromUtf8(http->what()));
}

bool isExplicitRefusal(const HttpReply& reply)
{
    const Json body = safeParse(reply.body);
    // Needed before tryFromResponse, which would count a map such as {"data": 1} as a failure.
    if (!body.is_object() || (!json::hasValue(body, "code") && !json::hasValue(body, "msg")))
        return false;
    return ApiError::tryFromResponse(reply).has_value();
}

bool hasExactCodeOrSuccessInAnyCase(const HttpReply& reply)
{
    if (!reply.body.is_object())
        return false;
    if (codeIsText200(reply.body))
        return true;
    const auto msg = memberText(reply.body, "msg");
    return msg && msg->toLower() == QLatin1String("success");
}

bool hasExactCodeOrExactSuccess(const HttpReply& reply)
{
    if (!reply.body.is_object())
        return false;
    if (codeIsText200(reply.body))
        return true;
    // "Success" fails here but passes the rule above, which lower-cases first.
    auto it = reply.body.find("msg");
    return it != reply.body.end() && it->is_string() && it->get<std::string>() == "success";
}

bool hasExactCode(const HttpReply& reply)
{
    return reply.body.is_object() && codeIsText200(reply.body);
}

bool isWakeAccepted(const HttpReply& reply)
{
    if (reply.body.is_null())
        return true;
    const Json& body = json::expectObject(reply.body, "reply body");
    auto data = body.find("data");
    // A "data" map takes over completely: {"success": false, "data": {}} is accepted, because the
    // outer flag is then not read. Both branches are lvalues, so this binds without copying.
    const Json& verdict = data != body.end() && data->is_object() ? *data : body;
    auto success = verdict.find("success");
    return success == verdict.end() || !success->is_boolean() || success->get<bool>();
}

}  // namespace client
