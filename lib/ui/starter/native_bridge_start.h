#pragma once

// Starting the native data library at start-up, with the run's table of incoming
// signal handlers and the folders and time-out of the run's services. Not awaited: a
// missing library is one console line, any other failure goes to the handler of
// uncaught asynchronous errors, and start-up goes on.

#include <QString>

namespace client {
class AppServices;
}  // namespace client

namespace shell {

// "libwydata.so" in the program's own folder, beside the App library.
[[nodiscard]] QString defaultNativeLibraryPath();

void startNativeBridge(const QString& libraryPath, client::AppServices& services);

}  // namespace shell
