/*
 * Runs a task inside a wrapper coroutine that catches whatever it throws and logs it under the
 * caller's label, so that launch can drop the result.
 */
#include "client/common/async.h"

#include "client/common/log.h"

#include <exception>

namespace client {

void detail::logFailure(const QString& what, const QString& reason)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside what stays as it is.
    debugLog(QStringLiteral("%1 failed: %2").arg(what, reason));
}

QCoro::Task<> detail::runLogged(QCoro::Task<> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        logFailure(what, QString::fromUtf8(e.what()));
    } catch (...) {
        logFailure(what, QStringLiteral("unknown exception"));
    }
}

void launch(QCoro::Task<> task, QString what)
{
    // The wrapper runs eagerly and frees itself when done.
    detail::runLogged(std::move(task), std::move(what));
}

}  // namespace client
