#include "wydata.h"

#include "runtime.h"

#include <span>

// The C entry points; nothing thrown may cross them.

namespace {

std::span<const std::uint8_t> bytesOf(const std::uint8_t* data, uintptr_t length)
{
    if (!data)
        return {};
    return {data, static_cast<std::size_t>(length)};
}

template <typename Call>
void guarded(Call call) noexcept
{
    try {
        call();
    } catch (...) {
        // Out of memory: the call is lost, the process goes on.
    }
}

// A command lost to a failed allocation is still answered, so no dialog waits on it.
template <typename Call, typename Lost>
void guarded(Call call, Lost lost) noexcept
{
    try {
        call();
    } catch (...) {
        guarded(lost);
    }
}

}  // namespace

extern "C" int wydata_interface_version(void)
{
    return 2;
}

extern "C" void wydata_set_roots(const char* databases, const char* documents)
{
    guarded([&] {
        wydata::Runtime::instance().setRoots({databases ? databases : "", documents ? documents : ""});
    });
}

extern "C" void wydata_set_sync_timeout(int32_t milliseconds)
{
    guarded([&] { wydata::Runtime::instance().setSyncTimeout(milliseconds); });
}

extern "C" void bridge_prepare_isolate(WydataPost post, int64_t port)
{
    guarded([&] { wydata::Runtime::instance().prepare(post, port); });
}

extern "C" void bridge_start_logic(void)
{
    guarded([] { wydata::Runtime::instance().start(); });
}

extern "C" void bridge_send_signal_export_command(const uint8_t* message, uintptr_t message_length,
                                                  const uint8_t*, uintptr_t)
{
    guarded([&] { wydata::Runtime::instance().exportCommand(bytesOf(message, message_length)); },
            [] { wydata::Runtime::instance().exportLost(); });
}

extern "C" void bridge_send_signal_sync_command(const uint8_t* message, uintptr_t message_length,
                                                const uint8_t*, uintptr_t)
{
    guarded([&] { wydata::Runtime::instance().syncCommand(bytesOf(message, message_length)); },
            [] { wydata::Runtime::instance().syncLost(); });
}
