// The multicast DNS querier against a loopback responder: the answer window, the
// cache, stopping and destroying it under a lookup, and its start failure.

#include "discovery_fixture.h"

#include "services/device_discovery/mdns_client.h"

#include <QUdpSocket>

namespace {

using client::MdnsClient;
using client::MdnsError;
using namespace client::dns;
using discoverytest::kWindowMs;
using discoverytest::Running;

const DnsName kService = DnsName::fromText("_wydevice._tcp");
const DnsName kInstance = DnsName::fromText("WY0001._wydevice._tcp.local");

class MdnsClientTest : public discoverytest::DiscoveryTest {
protected:
    MdnsClientTest()
    {
        responder.addInstrument({"WY0001", "wy0001", 9999, {{127, 0, 0, 1}}, {{"deviceId=WY0001"}}});
        client->start();
    }

    // A lookup whose query the responder has already answered.
    Running<std::vector<ResourceRecord>> ask(RecordType type, const DnsName& name)
    {
        const qsizetype before = responder.queryCount();
        Running<std::vector<ResourceRecord>> running(client->lookup(type, name));
        EXPECT_TRUE(support::waitUntil([&] { return responder.queryCount() > before; }));
        return running;
    }

    std::unique_ptr<MdnsClient> client =
        std::make_unique<MdnsClient>(clock, client::MdnsClientOptions::from(settings.get()));
};

std::vector<std::string> targets(const std::vector<ResourceRecord>& records)
{
    std::vector<std::string> out;
    for (const auto& r : records) {
        if (const auto* ptr = std::get_if<PtrData>(&r.data))
            out.push_back(ptr->target.toText());
        else if (const auto* srv = std::get_if<SrvData>(&r.data))
            out.push_back(srv->target.toText() + ":" + std::to_string(srv->port));
    }
    return out;
}

TEST_F(MdnsClientTest, ReturnsWhatArrivesDuringTheWindow)
{
    responder.withAdditionals = false;
    auto lookup = ask(RecordType::ptr, kService);
    ASSERT_EQ(responder.questions().size(), 1);
    EXPECT_EQ(responder.questions()[0], (Question{kService, 12, kClassIn, false}));
    clock.advance(kWindowMs - 1);
    EXPECT_FALSE(lookup.done());
    clock.advance(1);
    ASSERT_TRUE(lookup.done());
    EXPECT_EQ(targets(lookup.result()), (std::vector<std::string>{"WY0001._wydevice._tcp.local"}));
}

TEST_F(MdnsClientTest, WhatTheCacheHoldsIsAnsweredAtOnceWithoutAsking)
{
    auto pointers = ask(RecordType::ptr, kService);
    clock.advance(kWindowMs);
    ASSERT_TRUE(pointers.done());

    Running<std::vector<ResourceRecord>> services(client->lookup(RecordType::srv, DnsName::fromText("wy0001._WYDEVICE._tcp.local")));
    ASSERT_TRUE(services.done());
    EXPECT_EQ(targets(services.result()), (std::vector<std::string>{"wy0001.local:9999"}));
    support::processEvents();
    EXPECT_EQ(responder.queryCount(), 1);
}

TEST_F(MdnsClientTest, ExpiredRecordsAreAskedForAgain)
{
    auto first = ask(RecordType::ptr, kService);
    clock.advance(kWindowMs);
    clock.advance(120'000);
    auto second = ask(RecordType::ptr, kService);
    clock.advance(kWindowMs);
    ASSERT_TRUE(second.done());
    EXPECT_EQ(targets(second.result()).size(), 1u);
    EXPECT_EQ(responder.queryCount(), 2);
}

TEST_F(MdnsClientTest, RepeatedAnswersAndUndecodableDatagramsCountOnce)
{
    responder.answerTwice = true;
    responder.noiseBefore = QByteArray("\x00\x00\x84\x00\x00\x01", 6);
    auto lookup = ask(RecordType::ptr, kService);
    clock.advance(kWindowMs);
    ASSERT_TRUE(lookup.done());
    EXPECT_EQ(targets(lookup.result()).size(), 1u);
}

TEST_F(MdnsClientTest, NothingHeardGivesNothingAtTheEndOfTheWindow)
{
    responder.silent = true;
    auto lookup = ask(RecordType::ptr, kService);
    clock.advance(kWindowMs);
    ASSERT_TRUE(lookup.done());
    EXPECT_TRUE(lookup.result().empty());
}

TEST_F(MdnsClientTest, StopEndsARunningLookupWithWhatCameAndRefusesNewOnes)
{
    auto lookup = ask(RecordType::ptr, kService);
    client->stop();
    EXPECT_FALSE(lookup.done());  // in a later turn, never inside stop()
    support::processEvents();
    ASSERT_TRUE(lookup.done());
    EXPECT_EQ(targets(lookup.result()).size(), 1u);
    EXPECT_FALSE(client->isRunning());

    const auto refused = support::failureOf<MdnsError>(client->lookup(RecordType::srv, kInstance));
    ASSERT_TRUE(refused);
    EXPECT_STREQ(refused->what(), "lookup on a stopped mDNS client");
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(MdnsClientTest, DestroyingTheClientEndsItsLookupsQuietly)
{
    responder.silent = true;
    auto lookup = ask(RecordType::ptr, kService);
    client.reset();
    support::processEvents();
    ASSERT_TRUE(lookup.done());
    EXPECT_THROW(std::rethrow_exception(lookup.error()), client::Cancelled);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(MdnsClientTest, StartFailsWhenTheListeningPortIsTaken)
{
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
    client::MdnsClientOptions options = client::MdnsClientOptions::from(settings.get());
    options.listenPort = holder.localPort();
    MdnsClient blocked(clock, options);
    try {
        blocked.start();
        FAIL() << "started";
    } catch (const MdnsError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("mDNS socket cannot listen on port ")) << e.what();
    }
    EXPECT_FALSE(blocked.isRunning());
    EXPECT_TRUE(support::failureOf<MdnsError>(blocked.lookup(RecordType::ptr, kService)));
}

TEST(MdnsInterfacesTest, LeaveOutLoopbackAndKeepOnlyTheNamedOnes)
{
    for (const QNetworkInterface& iface : client::mdnsInterfaces({})) {
        const auto entries = iface.addressEntries();
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const QNetworkAddressEntry& e) {
            return e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback() && !e.ip().isLinkLocal();
        })) << iface.name().toStdString();
    }
    EXPECT_TRUE(client::mdnsInterfaces({QStringLiteral("lo")}).isEmpty());
    EXPECT_TRUE(client::mdnsInterfaces({QStringLiteral("no-such-interface")}).isEmpty());
}

}  // namespace
