#include "ui/starter/global_error.h"

#include "base/log.h"

#include <exception>

namespace shell {
namespace {

QCoro::Task<> guarded(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        onGlobalError(QString::fromUtf8(e.what()));
    } catch (...) {
        onGlobalError(QStringLiteral("unknown error"));
    }
}

}  // namespace

void onGlobalError(const QString& error)
{
    client::consolePrint(error);
}

void runGuarded(QCoro::Task<> task)
{
    // The wrapper runs eagerly and frees itself when done.
    guarded(std::move(task));
}

}  // namespace shell
