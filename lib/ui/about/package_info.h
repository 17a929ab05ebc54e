#pragma once

// The application's package information: the version the build stamped on the
// program (the runner sets it as the application version).

#include <qcoro/qcorotask.h>

#include <QString>

class QObject;

namespace client {
class Clock;
}

namespace app {

// Completes in a later turn of the event loop, as a package query does; throws when
// the program carries no version, Cancelled when `owner` goes first.
QCoro::Task<QString> readPackageVersion(client::Clock& clock, const QObject* owner);

}  // namespace app
