/*
 * Awaits an exchange and boils its outcome down to one flag, with a failed exchange logged and
 * returned as false.
 */
#include "instrument/rpc/m7/m7_flag_command.h"

#include "base/clock.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"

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
        // Must stay before the std::exception handler, or a cancellation could be logged as a
        // failure and come out as false.
        throw;
    } catch (const std::exception& failure) {
        debugLog(errorPrefix + describeError(failure));
    }
    co_return false;
}

}  // namespace client::m7
