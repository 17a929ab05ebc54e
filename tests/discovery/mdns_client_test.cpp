// The multicast DNS querier against a loopback responder of either kind: the answer
// window, shared and unique lookups, the cache and its known answers, records kept
// fresh, stopping and destroying it under a lookup, and its start failures.

#include "discovery_fixture.h"

#include "services/device_discovery/mdns_client.h"

#include <QUdpSocket>

namespace {

using client::MdnsClient;
using client::MdnsError;
using namespace client::dns;
using discoverytest::kWindowMs;
using discoverytest::Mode;
using discoverytest::Running;

const DnsName kInstance = DnsName::fromText("WY0001._wydevice._tcp.local");
const DnsName kHost = DnsName::fromText("wy0001.local");

// Every test here runs against both kinds of responder, with the client already started on the
// fake clock while datagrams travel over real loopback sockets. Lookups therefore need two things
// to progress: turns of the event loop for the answers and clock.advance() for the windows.
class MdnsClientTest : public discoverytest::DiscoveryTest, public testing::WithParamInterface<Mode> {
protected:
    MdnsClientTest() : DiscoveryTest(GetParam())
    {
        responder.addInstrument({"WY0001", "wy0001", 9999, {{127, 0, 0, 1}}, {{"deviceId=WY0001"}}});
        client->start();
    }

    // The name the responder keeps its pointer under.
    [[nodiscard]] static DnsName service()
    {
        return DnsName::fromText(GetParam() == Mode::bare ? "_wydevice._tcp" : "_wydevice._tcp.local");
    }

    // A lookup whose query the responder has already answered.
    Running<std::vector<ResourceRecord>> ask(RecordType type, const DnsName& name)
    {
        // Taken first, because the query may go out as soon as the lookup starts. The count rises
        // when the query arrives, also with a silent responder, which is why a short real wait
        // follows for the answer.
        const qsizetype before = responder.queryCount();
        Running<std::vector<ResourceRecord>> running(client->lookup(type, name));
        EXPECT_TRUE(support::waitUntil([&] { return responder.queryCount() > before; }));
        support::spinFor(20);  // the answer reaches the client
        return running;
    }

    // Held by pointer so that a test can replace it with other options or destroy it under a
    // lookup. The options are taken once, so later changes to settings do not reach it.
    std::unique_ptr<MdnsClient> client =
        std::make_unique<MdnsClient>(clock, client::MdnsClientOptions::from(settings.get()));
};

// A pointer gives its target, a service its target and port, as in "wy0001.local:9999"; other
// record types are passed over and do not count in the size.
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

TEST_P(MdnsClientTest, APointerLookupReturnsWhatArrivesDuringTheWindow)
{
    responder.withAdditionals = false;
    auto lookup = ask(RecordType::ptr, service());
    ASSERT_EQ(responder.questions().size(), 1);
    EXPECT_EQ(responder.questions()[0], (Question{service(), 12, kClassIn, false}));
    // The answer is already in, but a pointer name can have many owners, so the lookup holds on
    // until the window closes.
    clock.advance(kWindowMs - 1);
    EXPECT_FALSE(lookup.done());
    clock.advance(1);
    ASSERT_TRUE(lookup.done());
    EXPECT_EQ(targets(lookup.result()), (std::vector<std::string>{"WY0001._wydevice._tcp.local"}));
}

TEST_P(MdnsClientTest, APointerLookupEndsASecondAfterItsLastNewAnswer)
{
    client::MdnsClientOptions options = client::MdnsClientOptions::from(settings.get());
    // The window must be longer than the quiet time, or it would end the lookup first.
    options.lookupWindowMs = 5000;
    // The assignment destroys the fixture's running client before the new one starts listening.
    client = std::make_unique<MdnsClient>(clock, options);
    client->start();
    auto lookup = ask(RecordType::ptr, service());
    // The clock stood still while the answer came, so the quiet time counts from the lookup's
    // start.
    clock.advance(MdnsClient::kSharedQuietMs - 1);
    EXPECT_FALSE(lookup.done());
    clock.advance(1);
    ASSERT_TRUE(lookup.done());
    EXPECT_EQ(targets(lookup.result()).size(), 1u);
}

// Shared records are always asked for, what is held going along as known answers;
// what the responder leaves out for it still comes back from the cache.
TEST_P(MdnsClientTest, APointerLookupAsksEveryTimeWithItsKnownAnswers)
{
    auto first = ask(RecordType::ptr, service());
    clock.advance(kWindowMs);
    ASSERT_TRUE(first.done());
    EXPECT_TRUE(responder.knownAnswers().isEmpty());

    clock.advance(10'000);
    auto second = ask(RecordType::ptr, service());
    clock.advance(kWindowMs);
    ASSERT_TRUE(second.done());
    EXPECT_EQ(targets(second.result()), (std::vector<std::string>{"WY0001._wydevice._tcp.local"}));
    EXPECT_EQ(responder.queryCount(), 2);
    ASSERT_EQ(responder.knownAnswers().size(), 1);
    EXPECT_EQ(std::get<PtrData>(responder.knownAnswers()[0].data).target, kInstance);
    // The record came with 120 s. The second query leaves 10 s and one window later, and the
    // window costs one more second, so 109 goes out.
    EXPECT_EQ(responder.knownAnswers()[0].ttl, 120u - 10u - 1u) << "the seconds left";
}

TEST_P(MdnsClientTest, WhatTheCacheHoldsOfAUniqueRecordIsAnsweredAtOnceWithoutAsking)
{
    auto pointers = ask(RecordType::ptr, service());
    clock.advance(kWindowMs);
    ASSERT_TRUE(pointers.done());

    // Asked through client directly, as ask() would wait for a query that must not go out. The
    // record came along with the pointer's answer, and the other spelling of the name still finds
    // it.
    Running<std::vector<ResourceRecord>> services(client->lookup(RecordType::srv, DnsName::fromText("wy0001._WYDEVICE._tcp.local")));
    ASSERT_TRUE(services.done());
    EXPECT_EQ(targets(services.result()), (std::vector<std::string>{"wy0001.local:9999"}));
    // Gives a stray query the chance to reach the responder before the count.
    support::processEvents();
    EXPECT_EQ(responder.queryCount(), 1);
}

// A standard responder marks its unique records as its whole set (cache-flush): the
// lookup ends at that answer. The instruments' own responders do not: the window.
TEST_P(MdnsClientTest, AUniqueLookupEndsAtItsFirstCacheFlushAnswer)
{
    responder.withAdditionals = false;
    auto services = ask(RecordType::srv, kInstance);
    support::processEvents();
    EXPECT_EQ(services.done(), GetParam() == Mode::standard);
    clock.advance(kWindowMs);
    ASSERT_TRUE(services.done());
    EXPECT_EQ(targets(services.result()), (std::vector<std::string>{"wy0001.local:9999"}));
}

// Records a lookup returned are asked for again at 80 % of their time to live; heard
// again, they stay, so the next lookup still needs no query.
TEST_P(MdnsClientTest, WantedRecordsAreAskedForAgainBeforeTheyExpire)
{
    responder.withAdditionals = false;
    auto services = ask(RecordType::srv, kInstance);
    clock.advance(kWindowMs);
    ASSERT_TRUE(services.done());
    const qsizetype asked = responder.queryCount();
    // 80 % of 120 s is 96 s after the answer, and one window of that has gone by.
    clock.advance(96'000 - kWindowMs - 1);
    support::processEvents();
    EXPECT_EQ(responder.queryCount(), asked);
    clock.advance(1);
    ASSERT_TRUE(support::waitUntil([&] { return responder.queryCount() == asked + 1; }));
    EXPECT_EQ(responder.questions().last(), (Question{kInstance, 33, kClassIn, false}));
    // The refreshed answer has to be in before the clock moves, as its arrival time sets the new
    // end.
    support::spinFor(20);

    clock.advance(60'000);  // past the first record's end
    // At 156 s the first record, good until 120 s, would be gone; the one heard at 96 s lasts
    // until 216 s.
    Running<std::vector<ResourceRecord>> again(client->lookup(RecordType::srv, kInstance));
    ASSERT_TRUE(again.done());
    EXPECT_EQ(targets(again.result()), (std::vector<std::string>{"wy0001.local:9999"}));
}

TEST_P(MdnsClientTest, AnUnansweredRefreshLetsTheRecordExpireAndItIsAskedForAgain)
{
    responder.withAdditionals = false;
    auto services = ask(RecordType::srv, kInstance);
    clock.advance(kWindowMs);
    ASSERT_TRUE(services.done());
    responder.silent = true;
    // One window is already behind, so this goes past the end at 120 s and over the questions at
    // 96, 102, 108 and 114 s.
    clock.advance(120'000);
    const qsizetype asked = 1 + 4;  // one question at each of 80, 85, 90 and 95 %
    ASSERT_TRUE(support::waitUntil([&] { return responder.queryCount() == asked; })) << responder.queryCount();
    Running<std::vector<ResourceRecord>> again(client->lookup(RecordType::srv, kInstance));
    // Being expired, the record no longer answers, so the lookup has to ask and wait the window
    // out in vain.
    EXPECT_FALSE(again.done());
    EXPECT_TRUE(support::waitUntil([&] { return responder.queryCount() == asked + 1; }));
    clock.advance(kWindowMs);
    ASSERT_TRUE(again.done());
    EXPECT_TRUE(again.result().empty());
}

TEST_P(MdnsClientTest, RepeatedAnswersAndUndecodableDatagramsCountOnce)
{
    responder.answerTwice = true;
    // The length is given because the bytes hold zeros, at which a plain text constructor would
    // stop. Six bytes fall short of the 12-byte DNS header.
    responder.noiseBefore = QByteArray("\x00\x00\x84\x00\x00\x01", 6);
    auto lookup = ask(RecordType::ptr, service());
    clock.advance(kWindowMs);
    ASSERT_TRUE(lookup.done());
    EXPECT_EQ(targets(lookup.result()).size(), 1u);
}

TEST_P(MdnsClientTest, NothingHeardGivesNothingAtTheEndOfTheWindow)
{
    responder.silent = true;
    auto lookup = ask(RecordType::ptr, service());
    clock.advance(kWindowMs);
    ASSERT_TRUE(lookup.done());
    EXPECT_TRUE(lookup.result().empty());
}

TEST_P(MdnsClientTest, StopEndsARunningLookupWithWhatCameAndRefusesNewOnes)
{
    auto lookup = ask(RecordType::ptr, service());
    client->stop();
    EXPECT_FALSE(lookup.done());  // in a later turn, never inside stop()
    support::processEvents();
    ASSERT_TRUE(lookup.done());
    EXPECT_EQ(targets(lookup.result()).size(), 1u);
    EXPECT_FALSE(client->isRunning());

    // The pointer's answer brought this record along, yet a stopped client refuses the lookup
    // instead of serving it.
    const auto refused = support::failureOf<MdnsError>(client->lookup(RecordType::srv, kInstance));
    ASSERT_TRUE(refused);
    EXPECT_STREQ(refused->what(), "lookup on a stopped mDNS client");
    // Neither the window nor a refresh may leave a timer behind.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_P(MdnsClientTest, DestroyingTheClientEndsItsLookupsQuietly)
{
    responder.silent = true;
    auto lookup = ask(RecordType::ptr, service());
    client.reset();
    support::processEvents();
    ASSERT_TRUE(lookup.done());
    // Without a client there is no result to give, so the lookup ends in Cancelled, unlike after
    // stop(), which hands over what came.
    EXPECT_THROW(std::rethrow_exception(lookup.error()), client::Cancelled);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Responders, MdnsClientTest, testing::Values(Mode::bare, Mode::standard),
                         [](const testing::TestParamInfo<Mode>& info) { return discoverytest::modeName(info.param); });

// Starts no client by itself, since the failing start() is what these tests are about.
class MdnsClientStart : public discoverytest::DiscoveryTest {};

TEST_F(MdnsClientStart, FailsWhenTheListeningPortIsTaken)
{
    QUdpSocket holder;
    // Port 0 lets the system choose a free one, and DontShareAddress keeps it from being bound a
    // second time.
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
    // A failed start leaves the client as if stopped: lookups are refused.
    EXPECT_TRUE(support::failureOf<MdnsError>(blocked.lookup(RecordType::ptr, DnsName::fromText("_wydevice._tcp"))));
}

// Listening on a port of its own beside a group would make a legacy querier, whose
// answers responders cut short: refused before anything is bound or sent.
TEST_F(MdnsClientStart, RefusesAMulticastGroupWithoutTheMdnsPort)
{
    client::MdnsClientOptions options = client::MdnsClientOptions::from(settings.get());
    options.group = QHostAddress(QStringLiteral("224.0.0.251"));
    options.listenPort = 0;
    MdnsClient refused(clock, options);
    try {
        refused.start();
        FAIL() << "started";
    } catch (const MdnsError& e) {
        EXPECT_STREQ(e.what(), "a multicast group needs the mDNS port to listen on, not port 0");
    }
    EXPECT_FALSE(refused.isRunning());
}

TEST(MdnsInterfacesTest, LeaveOutLoopbackAndKeepOnlyTheNamedOnes)
{
    // What is found depends on the machine, so only the properties of each entry are checked.
    for (const QNetworkInterface& iface : client::mdnsInterfaces({})) {
        const auto entries = iface.addressEntries();
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const QNetworkAddressEntry& e) {
            return e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback() && !e.ip().isLinkLocal();
        })) << iface.name().toStdString();
        EXPECT_TRUE(iface.flags().testFlag(QNetworkInterface::IsUp)) << iface.name().toStdString();
        EXPECT_TRUE(iface.flags().testFlag(QNetworkInterface::CanMulticast)) << iface.name().toStdString();
    }
    // Naming the loopback does not bring it back in, and an unknown name gives an empty list
    // rather than all interfaces.
    EXPECT_TRUE(client::mdnsInterfaces({QStringLiteral("lo")}).isEmpty());
    EXPECT_TRUE(client::mdnsInterfaces({QStringLiteral("no-such-interface")}).isEmpty());
}

}  // namespace
