/*
 * Builds the exceptions shown to the user and turns any caught failure into log text. A refusal
 * takes its message from the reply through getRpcError, else a localized text; describeError uses
 * textForm for this family and what() for others.
 */
#include "instrument/rpc/common/api_exception.h"

#include "base/l10n/gen/app_l10n.h"
#include "instrument/rpc/common/api_error.h"

namespace client {

ApiException::ApiException(const QString& message) : std::runtime_error(message.toStdString()) {}

NoTransportError::NoTransportError() : ApiException(QStringLiteral("没有可用的连接方式")) {}

QString NoTransportError::textForm() const
{
    return QStringLiteral("Exception: ") + message();
}

namespace {

QString refusalMessage(const HttpReply& reply)
{
    if (auto message = getRpcError(reply))
        return *message;
    return l10n::AppL10n::of().instrumentRefusedRequest();
}

}  // namespace

// The base class is initialized before _reply, so the message is read from the reply before it is
// moved away.
RpcRefusedError::RpcRefusedError(HttpReply reply) : ApiException(refusalMessage(reply)), _reply(std::move(reply)) {}

QString describeError(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const ApiException*>(&error))
        return api->textForm();
    return QString::fromUtf8(error.what());
}

QString describeError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describeError(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace client
