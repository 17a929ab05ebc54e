/*
 * Awaits an HTTP exchange and reduces it to a bool: true if the rule accepts the reply, false if
 * it does not or if the exchange fails with a standard exception.
 */
#include "client/api/m7/m7_flag_command.h"

#include "client/api/common/api_exception.h"
#include "client/common/clock.h"
#include "client/common/log.h"

namespace client::m7 {

QCoro::Task<bool> flagCommand(QCoro::Task<HttpReply> exchange, ReplyRule rule, std::optional<QString> refusedPrefix,
                              QString errorPrefix)
{
    try {
        const HttpReply reply = co_await std::move(exchange);
        if (rule(reply))
            co_return true;
        if (refusedPrefix)
            debugLog(*refusedPrefix, reply);
    } catch (const Cancelled&) {
        // Rethrown so that a cancelled call does not look like a false answer.
        throw;
    } catch (const std::exception& failure) {
        debugLog(errorPrefix + describeError(failure));
    }
    co_return false;
}

}  // namespace client::m7
