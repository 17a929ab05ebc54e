/*
 * Hands over the application version after a zero-length sleep on the clock, and throws if that
 * version is empty.
 */
#include "ui/about/package_info.h"

#include "base/clock.h"

#include <QCoreApplication>

#include <stdexcept>

namespace app {

QCoro::Task<QString> readPackageVersion(client::Clock& clock, const QObject* owner)
{
    co_await clock.sleep(0, owner);
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        throw std::runtime_error("the program carries no version");
    co_return version;
}

}  // namespace app
