/*
 * Runs detached tasks so that their exceptions end here: runLogged awaits the task, drops
 * Cancelled and logs any other failure.
 */
#include "base/async.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/user_text.h"

namespace client {

bool detail::isCancellation(const std::exception_ptr& failure)
{
    // An exception_ptr reveals its type only by rethrowing, so the pointer must not be null.
    try {
        std::rethrow_exception(failure);
    } catch (const Cancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

void detail::logFailure(const QString& what, const std::exception_ptr& failure)
{
    debugLog(QStringLiteral("%1 failed: %2").arg(what, userText(failure)));
}

QCoro::Task<> detail::runLogged(QCoro::Task<> task, QString what)
{
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        // Kept for after the handler, where Cancelled is told apart from real failures.
        failure = std::current_exception();
    }
    if (failure && !isCancellation(failure))
        logFailure(what, failure);
}

void launch(QCoro::Task<> task, QString what)
{
    // The wrapper runs eagerly and frees itself when done.
    detail::runLogged(std::move(task), std::move(what));
}

}  // namespace client
