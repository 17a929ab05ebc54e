#pragma once

// A broadcast stream of one incoming message kind, on the UI thread. A pack reaches
// its listeners always in a later turn of the event loop, in the order the packs were
// added. Packs added before anyone ever listened are held and go, in that later turn,
// to whoever listens by then; afterwards a pack goes to the listeners present when it
// is delivered and is lost when there are none, so a late listener never sees an old
// pack. Listeners must not throw.

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace bindings {

template <typename Message>
struct NativeSignalPack {
    Message message;

    bool operator==(const NativeSignalPack&) const = default;
};

// Ends one listener's subscription when cancelled or dropped; harmless after the
// stream is gone.
class NativeSignalSubscription {
public:
    NativeSignalSubscription() = default;
    explicit NativeSignalSubscription(std::function<void()> cancel) : _cancel(std::move(cancel)) {}
    NativeSignalSubscription(NativeSignalSubscription&& other) noexcept : _cancel(std::exchange(other._cancel, {})) {}
    NativeSignalSubscription& operator=(NativeSignalSubscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            _cancel = std::exchange(other._cancel, {});
        }
        return *this;
    }
    NativeSignalSubscription(const NativeSignalSubscription&) = delete;
    NativeSignalSubscription& operator=(const NativeSignalSubscription&) = delete;
    ~NativeSignalSubscription() { cancel(); }

    void cancel()
    {
        if (auto cancel = std::exchange(_cancel, {}))
            cancel();
    }

private:
    std::function<void()> _cancel;
};

template <typename Message>
class NativeSignalStream {
public:
    using Pack = NativeSignalPack<Message>;
    using Listener = std::function<void(const Pack&)>;

    NativeSignalStream() = default;
    NativeSignalStream(const NativeSignalStream&) = delete;
    NativeSignalStream& operator=(const NativeSignalStream&) = delete;

    [[nodiscard]] NativeSignalSubscription listen(Listener listener)
    {
        const std::uint64_t id = _state->nextId++;
        _state->listeners.emplace(id, std::move(listener));
        if (!_state->listened) {
            _state->listened = true;
            for (auto& pack : std::exchange(_state->held, {}))
                _deliverLater(std::move(pack));
        }
        return NativeSignalSubscription([weak = std::weak_ptr<State>(_state), id] {
            if (const auto state = weak.lock())
                state->listeners.erase(id);
        });
    }

    void add(Pack pack)
    {
        if (!_state->listened)
            _state->held.push_back(std::move(pack));
        else
            _deliverLater(std::move(pack));
    }

private:
    struct State {
        std::map<std::uint64_t, Listener> listeners;
        std::deque<Pack> held;
        bool listened = false;
        std::uint64_t nextId = 1;
    };

    void _deliverLater(Pack pack)
    {
        auto* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [weak = std::weak_ptr<State>(_state), pack = std::move(pack)] {
                const auto state = weak.lock();
                if (!state)
                    return;
                std::vector<std::uint64_t> ids;
                for (const auto& entry : state->listeners)
                    ids.push_back(entry.first);
                for (const auto id : ids) {
                    const auto found = state->listeners.find(id);
                    if (found == state->listeners.end())
                        continue;
                    const Listener listener = found->second;  // it may cancel itself
                    listener(pack);
                }
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace bindings
