#pragma once

// Starting the native data library: loaded by absolute path only, its interface
// version checked. A missing library is one console line, not a failure.

#include <QString>

#include <qcoro/qcorotask.h>

namespace shell {

inline constexpr int kNativeInterfaceVersion = 1;

// "libwydata.so" beside the program.
[[nodiscard]] QString defaultNativeLibraryPath();

// Throws std::runtime_error when the library is there but cannot be used.
QCoro::Task<> initializeNative(QString libraryPath);

}  // namespace shell
