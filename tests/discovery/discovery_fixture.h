#pragma once

// The local discovery sources against loopback fakes: a FakeMdnsResponder as the
// multicast DNS "group" and a FakeInstrument at the hotspot address, time on a fake
// clock, the one transport, and every list a source emits.

#include "base/net/http_transport.h"
#include "base/network_settings.h"
#include "services/device_discovery/discovery_service.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_instrument.h"
#include "support/fake_mdns_responder.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <exception>
#include <memory>

namespace discoverytest {

inline constexpr int kWindowMs = 1000;
inline constexpr int kProbeTimeoutMs = 2000;

// A task started now that finishes while the test moves the clock.
template <typename T>
class Running {
public:
    explicit Running(QCoro::Task<T> task) : _state(std::make_shared<support::detail::AwaitState<T>>())
    {
        (void)support::detail::drive<T>(std::move(task), _state);
    }

    [[nodiscard]] bool done() const { return _state->done; }
    [[nodiscard]] std::exception_ptr error() const { return _state->error; }
    [[nodiscard]] T result()
    {
        if (_state->error)
            std::rethrow_exception(_state->error);
        return std::move(*_state->result);
    }

private:
    std::shared_ptr<support::detail::AwaitState<T>> _state;
};

using Mode = support::FakeMdnsResponder::Mode;

inline std::string modeName(Mode mode)
{
    return mode == Mode::bare ? "bare" : "standard";
}

class DiscoveryTest : public testing::Test {
protected:
    // The responder answers as an instrument does (bare) or as a standard responder.
    explicit DiscoveryTest(Mode mode = Mode::bare) : responder(mode)
    {
        client::NetworkSettings s;
        s.mdnsGroup = QHostAddress(QHostAddress::LocalHost);
        s.mdnsPort = responder.port();
        s.mdnsListenPort = 0;
        s.mdnsEnabled = true;
        s.mdnsLookupWindowMs = kWindowMs;
        s.hotspotHost = QStringLiteral("127.0.0.1");
        s.hotspotPort = instrument.port();
        s.hotspotProbeEnabled = true;
        s.discoveryProbeTimeoutMs = kProbeTimeoutMs;
        settings.set(s);
    }

    void listen(client::DiscoveryService& source)
    {
        QObject::connect(&source, &client::DiscoveryService::deviceLists,
                         [this](const QList<client::DiscoveredDevice>& list) { emitted.append(list); });
    }

    // Ends each lookup window once the responder has the query that opened it, until
    // the source's pass is over.
    template <typename Source>
    void finishPass(Source& source)
    {
        for (int round = 0; round < 100 && source.isBusy(); ++round) {
            const bool moved = support::waitUntil([&] { return !source.isBusy() || responder.queryCount() > _answered; });
            if (!moved) {
                ADD_FAILURE() << "the pass neither asked nor ended";
                return;
            }
            if (!source.isBusy())
                return;
            _answered = responder.queryCount();
            clock.advance(kWindowMs);
        }
    }

    // The questions asked since the last call, as "name type".
    QStringList takeQuestions()
    {
        QStringList out;
        const auto& all = responder.questions();
        for (qsizetype i = _taken; i < all.size(); ++i)
            out << QString::fromStdString(all[i].name.toText()) + QLatin1Char(' ') + QString::number(all[i].type);
        _taken = all.size();
        return out;
    }

    support::LogCapture logs;
    support::FakeClock clock;
    support::FakeMdnsResponder responder;
    support::FakeInstrument instrument;
    client::SharedNetworkSettings settings;
    client::HttpTransport transport{clock};
    QList<QList<client::DiscoveredDevice>> emitted;

private:
    qsizetype _answered = 0;
    qsizetype _taken = 0;
};

}  // namespace discoverytest
