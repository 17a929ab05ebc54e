#pragma once

// The native data library opened from one file: every entry point comes from that
// file's handle, never from the search path or from symbols already in the process.

#include "native_bridge/native_entry_points.h"

#include <QString>

#include <memory>

namespace bindings {

inline constexpr int kNativeInterfaceVersion = 2;

class NativeLibrary final : public NativeEntryPoints {
public:
    // Throws NativeLibraryError unless `absolutePath` is absolute, loads, speaks
    // kNativeInterfaceVersion and has bridge_prepare_isolate and bridge_start_logic.
    [[nodiscard]] static std::unique_ptr<NativeLibrary> open(const QString& absolutePath);

    // The library stays loaded for the run: its threads may still be working.
    ~NativeLibrary() override = default;

    void setRoots(const NativeRoots& roots) override;
    void setSyncTimeout(int ms) override;
    void prepareIsolate(WydataPost post, std::int64_t port) override;
    void startLogic() override;
    [[nodiscard]] NativeSendFunction sendFunction(const std::string& name) override;

private:
    using Prepare = void (*)(WydataPost, std::int64_t);
    using Start = void (*)();
    using SetRoots = void (*)(const char*, const char*);
    using SetSyncTimeout = void (*)(std::int32_t);

    NativeLibrary(void* handle, QString path, Prepare prepare, Start start, SetRoots setRoots,
                  SetSyncTimeout setSyncTimeout);

    void* _handle;
    QString _path;
    Prepare _prepare;
    Start _start;
    SetRoots _setRoots;              // null when the library has none
    SetSyncTimeout _setSyncTimeout;  // likewise
};

}  // namespace bindings
