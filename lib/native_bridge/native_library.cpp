/*
 * Loads the library file and turns its symbols into functions the bridge can call. open() checks
 * the interface version before looking up the other entry points, and closes the handle again if a
 * step fails. The resulting object forwards calls through the stored pointers, while send
 * functions are looked up by name on request. All these pointers depend on the library staying
 * loaded, so the handle is not closed after a successful open().
 */
#include "native_bridge/native_library.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace bindings {
namespace {

[[noreturn]] void fail(const QString& text)
{
    throw NativeLibraryError(text.toStdString());
}

// dlerror() clears the error it returns, so a second read for the same failure would give "unknown
// error".
QString lastLoadError()
{
    const char* error = dlerror();
    return error ? QString::fromLocal8Bit(error) : QStringLiteral("unknown error");
}

void* entryPoint(void* handle, const QString& path, const char* name)
{
    // Drops any older error, so that the text reported below belongs to this lookup.
    dlerror();
    void* symbol = dlsym(handle, name);
    if (!symbol)
        fail(QStringLiteral("native data library %1 has no %2: %3")
                 .arg(path, QString::fromLatin1(name), lastLoadError()));
    return symbol;
}

}  // namespace

std::unique_ptr<NativeLibrary> NativeLibrary::open(const QString& absolutePath)
{
    // dlopen would look for a name without a slash along the search path.
    if (!QDir::isAbsolutePath(absolutePath))
        fail(QStringLiteral("native data library path is not absolute: %1").arg(absolutePath));
    // RTLD_NOW makes unresolved functions fail here instead of at a later call; RTLD_LOCAL keeps
    // the library's symbols from serving libraries loaded afterwards.
    void* handle = dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        fail(QStringLiteral("native data library not loaded: %1").arg(lastLoadError()));
    try {
        using Version = int (*)();
        const auto version = reinterpret_cast<Version>(entryPoint(handle, absolutePath, "wydata_interface_version"));
        const int found = version();
        // The casts below cannot check signatures, so the version has to match exactly: a library
        // answering 1 is refused when 2 is expected.
        if (found != kNativeInterfaceVersion)
            fail(QStringLiteral("native data library speaks interface %1, expected %2")
                     .arg(found)
                     .arg(kNativeInterfaceVersion));
        const auto prepare = reinterpret_cast<Prepare>(entryPoint(handle, absolutePath, "bridge_prepare_isolate"));
        const auto start = reinterpret_cast<Start>(entryPoint(handle, absolutePath, "bridge_start_logic"));
        // These two are optional: a plain dlsym leaves null where entryPoint() would throw, and
        // the setters then do nothing.
        const auto setRoots = reinterpret_cast<SetRoots>(dlsym(handle, "wydata_set_roots"));
        const auto setSyncTimeout = reinterpret_cast<SetSyncTimeout>(dlsym(handle, "wydata_set_sync_timeout"));
        return std::unique_ptr<NativeLibrary>(
            new NativeLibrary(handle, absolutePath, prepare, start, setRoots, setSyncTimeout));
    } catch (...) {
        // Nothing of it has run but the version query, so it can go again.
        dlclose(handle);
        throw;
    }
}

NativeLibrary::NativeLibrary(void* handle, QString path, Prepare prepare, Start start, SetRoots setRoots,
                             SetSyncTimeout setSyncTimeout)
    : _handle(handle),
      _path(std::move(path)),
      _prepare(prepare),
      _start(start),
      _setRoots(setRoots),
      _setSyncTimeout(setSyncTimeout)
{
}

void NativeLibrary::setRoots(const NativeRoots& roots)
{
    if (_setRoots)
        _setRoots(roots.databases.c_str(), roots.documents.c_str());
}

void NativeLibrary::setSyncTimeout(int ms)
{
    if (_setSyncTimeout)
        _setSyncTimeout(ms);
}

void NativeLibrary::prepareIsolate(WydataPost post, std::int64_t port)
{
    _prepare(post, port);
}

void NativeLibrary::startLogic()
{
    _start();
}

NativeSendFunction NativeLibrary::sendFunction(const std::string& name)
{
    using Send = void (*)(const std::uint8_t*, uintptr_t, const std::uint8_t*, uintptr_t);
    const auto send = reinterpret_cast<Send>(entryPoint(_handle, _path, name.c_str()));
    // Captures only the function pointer, so the result does not depend on this object's lifetime.
    return [send](const std::uint8_t* message, std::size_t length, const std::uint8_t* binary,
                  std::size_t binaryLength) { send(message, length, binary, binaryLength); };
}

}  // namespace bindings
