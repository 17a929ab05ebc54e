#pragma once

// Starting the native data library: loaded by absolute path only, its interface
// version checked, and the table of incoming signal handlers put in place for the
// run. A missing library is one console line, not a failure.

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>

namespace shell {

inline constexpr int kNativeInterfaceVersion = 1;

// Decodes one incoming signal's binary message and passes it on to its listeners.
using NativeSignalHandler = std::function<void(const QByteArray& message)>;
// The handler of each incoming native signal, by the signal's name.
using NativeSignalTable = std::map<QString, NativeSignalHandler>;

// The table the start-up hands to the bridge; the bridge's message types add their
// handlers to it.
[[nodiscard]] NativeSignalTable assignNativeSignal();

// "libwydata.so" beside the program.
[[nodiscard]] QString defaultNativeLibraryPath();

// Throws std::runtime_error when the library is there but cannot be used. Once the
// library is loaded, `handlers` receive its incoming signals for the rest of the run.
QCoro::Task<> initializeNative(NativeSignalTable handlers, QString libraryPath);

// Hands one incoming signal to the handler of its name in the table of the started
// bridge, on the UI thread; false when the bridge is not started or no handler has
// that name.
bool dispatchNativeSignal(const QString& name, const QByteArray& message);

}  // namespace shell
