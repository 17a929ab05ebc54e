/*
 * Rethrows a held failure to learn its type and builds one ThingsboardError from it. A transport
 * failure is read from its reply body, or from its kind when there is no body, and failing that
 * from the bare HTTP status. A ThingsboardError is copied as it is, and anything else becomes a
 * general error carrying the failure's own text. Gaps are filled last: the error code from the
 * status, then the fallback error, then the stack trace.
 */
#include "cloud/error/to_thingsboard_error.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/net/transport_error.h"

#include <utility>

namespace cloud {
namespace {

QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ThingsboardError& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return l10n::AppL10n::of().unknownFailure();
    }
}

// Gives an empty error instead of throwing, so the caller's test of message also covers a body
// that could not be read.
ThingsboardError fromBody(const client::Json& body)
{
    try {
        return ThingsboardError::fromJson(body);
    } catch (...) {
        return {};
    }
}

// The error a reply body holds, if any (the shapes the platform and its proxies send).
std::optional<ThingsboardError> errorFromBody(const client::HttpReply& reply, const std::exception_ptr& failure)
{
    const client::Json& body = reply.body;
    if (body.is_object()) {
        try {
            return ThingsboardError::fromJson(body);
        } catch (...) {
            return std::nullopt;
        }
    }
    if (!body.is_string())
        return std::nullopt;
    const QString text = client::qs(body.get<std::string>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // An object that arrives as text is unwrapped. Without a message it is dropped rather than
    // shown raw, and the caller builds its text from the status.
    if (const auto parsed = client::json::tryParse(text.toUtf8()); parsed && parsed->is_object()) {
        if (auto e = fromBody(*parsed); e.message)
            return e;
        return std::nullopt;
    }
    // Plain text becomes the message as it stands. The error code stays unset so that
    // toThingsboardError can derive it from the reply's status.
    ThingsboardError e;
    e.message = text;
    e.cause = failure;
    return e;
}

std::optional<ThingsboardError> errorFromCause(const client::TransportError& f, const std::exception_ptr& failure)
{
    using Kind = client::TransportError::Kind;
    switch (f.kind()) {
    case Kind::connectFailed:
    case Kind::connectionLost: {
        ThingsboardError e(QStringLiteral("Unable to connect"), ThingsBoardErrorCode::general);
        e.cause = failure;
        return e;
    }
    case Kind::status:
        return std::nullopt;  // an error status alone has no cause; the status decides below
    default: {
        // With no text to show, the caller goes on to the status or to failureText.
        if (f.message().isEmpty())
            return std::nullopt;
        ThingsboardError e(f.message(), ThingsBoardErrorCode::general);
        e.cause = failure;
        return e;
    }
    }
}

}  // namespace

// The failure must hold an exception, since rethrowing a null exception_ptr is undefined. The
// default location is evaluated at the call site, so the trace names the caller.
ThingsboardError toThingsboardError(std::exception_ptr failure, std::source_location where)
{
    std::optional<ThingsboardError> found;
    try {
        std::rethrow_exception(failure);
    } catch (const client::TransportError& f) {
        const auto& reply = f.reply();
        if (reply && reply->hasBody())
            found = errorFromBody(*reply, failure);
        else
            found = errorFromCause(f, failure);
        const std::optional<int> replyStatus = reply && reply->status > 0 ? std::optional<int>(reply->status) : std::nullopt;
        // A status given in the body wins; the HTTP status only fills a gap.
        if (found && !found->status && replyStatus)
            found->status = replyStatus;
        // A 502 without a reason phrase gives the message "502: Unknown".
        if (!found && replyStatus) {
            const QString statusText = reply->reason.isEmpty() ? QStringLiteral("Unknown") : reply->reason;
            found = ThingsboardError(QString::number(*replyStatus) + QStringLiteral(": ") + statusText,
                                     thingsBoardErrorCodeFromStatus(*replyStatus), replyStatus);
            found->cause = failure;
        }
    } catch (const ThingsboardError& e) {
        found = e;
    } catch (...) {
    }

    if (found && !found->errorCode && found->status)
        found->errorCode = thingsBoardErrorCodeFromStatus(*found->status);
    if (!found) {
        found = ThingsboardError(failureText(failure), ThingsBoardErrorCode::general);
        found->cause = failure;
    }
    // An error that was converted before keeps its first trace, so a second pass does not move its
    // origin.
    if (!found->stackTrace) {
        found->stackTrace = QStringLiteral("#0 %1 (%2:%3)")
                                .arg(QString::fromUtf8(where.function_name()), QString::fromUtf8(where.file_name()))
                                .arg(where.line());
    }
    return std::move(*found);
}

}  // namespace cloud
