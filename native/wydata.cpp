#include "wydata.h"

#include "src/bindings/compact_codec/compact_codec.h"
#include "src/bindings/signals/export_command.h"
#include "src/bindings/signals/export_progress.h"
#include "src/bindings/signals/sync_command.h"
#include "src/bindings/signals/sync_progress.h"

#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <string>
#include <vector>

// For now the library answers stops and accepts starts without acting on them; the
// export and sync work comes later. Nothing thrown here may cross the C boundary.

namespace {

struct Replies {
    std::mutex mutex;
    WydataPost post = nullptr;
    std::int64_t port = 0;
};

Replies& replies()
{
    static Replies instance;
    return instance;
}

void postBytes(const char* name, const std::vector<std::uint8_t>& message, const std::string& binary)
{
    WydataPost post = nullptr;
    std::int64_t port = 0;
    {
        std::lock_guard lock(replies().mutex);
        post = replies().post;
        port = replies().port;
    }
    if (!post)
        return;
    post(port, name, message.empty() ? nullptr : message.data(), message.size(),
         binary.empty() ? nullptr : reinterpret_cast<const std::uint8_t*>(binary.data()), binary.size());
}

void printLine(const std::string& line)
{
    postBytes("NativeOut", {}, line);
}

std::span<const std::uint8_t> bytesOf(const std::uint8_t* data, uintptr_t length)
{
    if (!data)
        return {};
    return {data, static_cast<std::size_t>(length)};
}

template <typename Command, typename Handle>
void receive(const char* what, const std::uint8_t* message, uintptr_t length, Handle handle)
{
    try {
        handle(bindings::compactDeserialize<Command>(bytesOf(message, length)));
    } catch (const std::exception& e) {
        printLine(std::string(what) + " not understood: " + e.what());
    } catch (...) {
        printLine(std::string(what) + " not understood");
    }
}

}  // namespace

extern "C" int wydata_interface_version(void)
{
    return 2;
}

extern "C" void bridge_prepare_isolate(WydataPost post, int64_t port)
{
    std::lock_guard lock(replies().mutex);
    replies().post = post;
    replies().port = port;
}

extern "C" void bridge_start_logic(void)
{
}

extern "C" void bridge_send_signal_export_command(const uint8_t* message, uintptr_t message_length,
                                                  const uint8_t*, uintptr_t)
{
    receive<bindings::ExportCommand>("export command", message, message_length, [](const bindings::ExportCommand& c) {
        if (std::holds_alternative<bindings::ExportCommandStop>(c.value)) {
            const bindings::ExportProgress stopped{.state = bindings::ExportState::stopped};
            postBytes("ExportProgress", bindings::compactSerialize(stopped), {});
        }
    });
}

extern "C" void bridge_send_signal_sync_command(const uint8_t* message, uintptr_t message_length,
                                                const uint8_t*, uintptr_t)
{
    receive<bindings::SyncCommand>("sync command", message, message_length, [](const bindings::SyncCommand& c) {
        if (std::holds_alternative<bindings::SyncCommandStop>(c.value)) {
            const bindings::SyncProgress stopped{.state = bindings::SyncState::stopped};
            postBytes("SyncProgress", bindings::compactSerialize(stopped), {});
        }
    });
}
