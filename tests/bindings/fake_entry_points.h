#pragma once

// The native library's entry points as a test drives them: what the bridge called
// and sent is recorded, and scripted posts go to the bridge's port from a thread of
// their own, as the library's worker threads post.

#include "native_bridge/native_entry_points.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fake {

struct Sent {
    std::string entryPoint;
    std::vector<std::uint8_t> message;
    bool binaryAbsent;
};

// Outlives the fake, which the bridge owns.
struct Record {
    std::vector<std::string> calls;    // "roots <databases> <documents>", "timeout <ms>", "prepare", "start", "lookup <name>"
    std::vector<Sent> sent;
    WydataPost post = nullptr;
    std::int64_t port = 0;
};

// One post: absent parts go as null pointers.
struct Post {
    std::string name;
    std::optional<std::vector<std::uint8_t>> message;
    std::optional<std::string> binary;
};

class FakeEntryPoints final : public bindings::NativeEntryPoints {
public:
    FakeEntryPoints(std::shared_ptr<Record> record, std::set<std::string> sendEntryPoints)
        : _record(std::move(record)), _sendEntryPoints(std::move(sendEntryPoints))
    {
    }

    void setRoots(const bindings::NativeRoots& roots) override
    {
        _record->calls.push_back("roots " + roots.databases + " " + roots.documents);
    }

    void setSyncTimeout(int ms) override { _record->calls.push_back("timeout " + std::to_string(ms)); }

    void prepareIsolate(WydataPost post, std::int64_t port) override
    {
        _record->calls.push_back("prepare");
        _record->post = post;
        _record->port = port;
    }

    void startLogic() override { _record->calls.push_back("start"); }

    bindings::NativeSendFunction sendFunction(const std::string& name) override
    {
        _record->calls.push_back("lookup " + name);
        if (!_sendEntryPoints.contains(name))
            throw bindings::NativeLibraryError("no " + name);
        return [record = _record, name](const std::uint8_t* message, std::size_t length, const std::uint8_t* binary,
                                        std::size_t binaryLength) {
            record->sent.push_back({name, {message, message + length}, binary == nullptr && binaryLength == 0});
        };
    }

private:
    std::shared_ptr<Record> _record;
    std::set<std::string> _sendEntryPoints;
};

// Posts each in order from a new thread and waits for it; the buffers are gone
// before the App handles any of them.
inline void postFromThread(WydataPost post, std::int64_t port, std::vector<Post> posts)
{
    std::thread([&] {
        for (const auto& p : posts) {
            const auto* message = p.message ? p.message->data() : nullptr;
            const auto* binary = p.binary ? reinterpret_cast<const std::uint8_t*>(p.binary->data()) : nullptr;
            post(port, p.name.c_str(), message, p.message ? p.message->size() : 0, binary,
                 p.binary ? p.binary->size() : 0);
        }
    }).join();
}

}  // namespace fake
