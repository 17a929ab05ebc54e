#pragma once

// A WyApiClient wired to a FakeInstrument through the shared transport, a fake clock
// and a scripted cloud relay.

#include "base/net/http_transport.h"
#include "base/net/transport_error.h"
#include "base/network_settings.h"
#include "instrument/rpc/rpc_relay.h"
#include "instrument/rpc/wy_api_client.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace apitest {

class FakeRelay final : public client::RpcRelay {
public:
    struct Post {
        QString cloudSegment;
        QByteArray body;
    };

    bool loggedIn = false;
    // The relayed reply; a non-empty failText makes the relay throw instead.
    client::Json replyBody = client::Json{{"code", "200"}, {"msg", "success"}, {"data", nullptr}};
    QString failText;
    QList<Post> posts;

    bool isLoggedIn() const override { return loggedIn; }

    QCoro::Task<client::HttpReply> postTwoWay(QString cloudSegment, QByteArray jsonText) override
    {
        posts.append({cloudSegment, jsonText});
        if (!failText.isEmpty())
            throw std::runtime_error(failText.toStdString());
        co_return client::HttpReply::decode(200, "application/json", client::json::dump(replyBody));
    }
};

class ApiTest : public testing::Test {
protected:
    ApiTest() { api.rebase(instrument.baseUrl()); }

    // The envelope the instrument received last.
    [[nodiscard]] client::Json lastRequest() const
    {
        const auto& calls = instrument.rpcCalls();
        return calls.isEmpty() ? client::Json() : calls.last().request;
    }

    support::LogCapture logs;
    support::FakeInstrument instrument;
    support::FakeClock clock;
    FakeRelay relay;
    client::NetworkSettings settings;
    client::SharedNetworkSettings sharedSettings{settings};
    client::HttpTransport transport{clock};
    client::WyApiClient api{transport, sharedSettings, clock, &relay};
};

// The text of what a task threw, or "" when it completed: for tables whose rows
// succeed or fail.
template <typename T>
std::string failureText(QCoro::Task<T> task)
{
    try {
        support::await(std::move(task));
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace apitest
