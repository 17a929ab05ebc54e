// The real multicast path, once: the mDNS client on the mDNS port and group and a
// standard responder, both inside a network namespace this test makes (a veth pair
// with addresses of the benchmarking range; nothing leaves the namespace). There the
// client joins only interfaces that are up and can multicast, goes on without one
// whose join fails, finds the instrument through the group, and asks from a port of
// its own for unicast answers while the mDNS port is taken. Skipped, with the reason,
// where the machine refuses namespaces.

#include "discovery_fixture.h"

#include "services/device_discovery/mdns_client.h"
#include "support/loopback_guard.h"

#include <QCoreApplication>
#include <QProcess>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

using client::MdnsClient;
using client::MdnsClientOptions;
using namespace client::dns;
using support::FakeMdnsResponder;

const QHostAddress kGroup(QStringLiteral("224.0.0.251"));
constexpr quint16 kMdnsPort = 5353;
constexpr int kWindowMs = 300;

// A namespace of this test's own; the calling thread enters and leaves it.
class NetworkNamespace {
public:
    NetworkNamespace() : _name(QStringLiteral("q57mdns%1").arg(QCoreApplication::applicationPid())) {}

    ~NetworkNamespace()
    {
        leave();
        if (_made)
            (void)run({QStringLiteral("netns"), QStringLiteral("del"), _name});
    }

    // Makes it with lo up, the pair qa/qb (198.18.57.1 and .2) up, and qc/qd up with
    // multicast off on qc; the reason when the machine refuses.
    [[nodiscard]] std::optional<QString> make()
    {
        if (const auto why = run({QStringLiteral("netns"), QStringLiteral("add"), _name}))
            return why;
        _made = true;
        const QList<QStringList> steps{
            {"link", "set", "lo", "up"},
            {"link", "add", "qa", "type", "veth", "peer", "name", "qb"},
            {"addr", "add", "198.18.57.1/24", "dev", "qa"},
            {"addr", "add", "198.18.57.2/24", "dev", "qb"},
            {"link", "set", "qa", "up"},
            {"link", "set", "qb", "up"},
            {"link", "add", "qc", "type", "veth", "peer", "name", "qd"},
            {"addr", "add", "198.18.58.1/24", "dev", "qc"},
            {"link", "set", "qc", "multicast", "off"},
            {"link", "set", "qc", "up"},
            {"link", "set", "qd", "up"},
        };
        for (const QStringList& step : steps) {
            if (const auto why = run(QStringList{QStringLiteral("-n"), _name} + step))
                return why;
        }
        if (!support::allowNetworkNamespace(path().toStdString()))
            return QStringLiteral("cannot read ") + path();
        return std::nullopt;
    }

    // Every socket made from now on, on this thread, lives in the namespace.
    [[nodiscard]] std::optional<QString> enter()
    {
        _home = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const int ns = open(path().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        const bool entered = _home >= 0 && ns >= 0 && setns(ns, CLONE_NEWNET) == 0;
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        if (ns >= 0)
            close(ns);
        if (!entered)
            return QStringLiteral("setns: ") + why;
        return std::nullopt;
    }

    void leave()
    {
        if (_home < 0)
            return;
        (void)setns(_home, CLONE_NEWNET);
        close(_home);
        _home = -1;
    }

    // At most `count` group memberships per socket: later joins fail.
    [[nodiscard]] std::optional<QString> limitMemberships(int count)
    {
        return run({QStringLiteral("netns"), QStringLiteral("exec"), _name, QStringLiteral("sysctl"), QStringLiteral("-qw"),
                    QStringLiteral("net.ipv4.igmp_max_memberships=%1").arg(count)});
    }

private:
    [[nodiscard]] QString path() const { return QStringLiteral("/run/netns/") + _name; }

    static std::optional<QString> run(const QStringList& args)
    {
        QProcess process;
        process.start(QStringLiteral("ip"), args);
        if (!process.waitForFinished(10000))
            return QStringLiteral("ip cannot be run: ") + process.errorString();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return QStringLiteral("ip ") + args.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                   QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return std::nullopt;
    }

    QString _name;
    bool _made = false;
    int _home = -1;
};

QStringList names(const QList<QNetworkInterface>& interfaces)
{
    QStringList out;
    for (const auto& iface : interfaces)
        out << iface.name();
    out.sort();
    return out;
}

class MdnsInNamespace : public testing::Test {
protected:
    void SetUp() override
    {
        if (const auto why = ns.make())
            GTEST_SKIP() << "no network namespace: " << why->toStdString();
        if (const auto why = ns.enter())
            GTEST_SKIP() << "no network namespace: " << why->toStdString();
    }

    void TearDown() override { ns.leave(); }

    [[nodiscard]] MdnsClientOptions options() const
    {
        MdnsClientOptions o;
        o.group = kGroup;
        o.port = kMdnsPort;
        o.listenPort = kMdnsPort;
        o.lookupWindowMs = kWindowMs;
        return o;
    }

    // The pointer, the service and the text of the advertised instrument, as the
    // client finds them through `client`.
    void expectFound(MdnsClient& client)
    {
        std::vector<DnsName> services{DnsName::fromText("_wydevice._tcp"), DnsName::fromText("_wydevice._tcp.local")};
        discoverytest::Running<std::vector<ResourceRecord>> pointers(client.lookup(RecordType::ptr, services));
        ASSERT_TRUE(support::waitUntil([&] { return responder->queryCount() >= 1; })) << "no query reached the group";
        support::spinFor(100);
        clock.advance(kWindowMs);
        ASSERT_TRUE(pointers.done());
        const auto found = pointers.result();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(std::get<PtrData>(found[0].data).target.toText(), "WY0001._wydevice._tcp.local");
        discoverytest::Running<std::vector<ResourceRecord>> text(
            client.lookup(RecordType::txt, DnsName::fromText("WY0001._wydevice._tcp.local")));
        ASSERT_TRUE(text.done()) << "the additional records were not kept";
        EXPECT_EQ(std::get<TxtData>(text.result().at(0).data).strings, std::vector<std::string>{"deviceId=WY0001"});
    }

    void advertise(FakeMdnsResponder& on)
    {
        on.addInstrument({"WY0001", "wy0001", 9999, {{198, 18, 57, 1}}, {{"deviceId=WY0001"}}});
    }

    [[nodiscard]] static QNetworkInterface named(const char* name)
    {
        return QNetworkInterface::interfaceFromName(QLatin1String(name));
    }

    NetworkNamespace ns;
    support::FakeClock clock;
    std::unique_ptr<FakeMdnsResponder> responder;
};

TEST_F(MdnsInNamespace, FindsTheInstrumentThroughTheGroupAndWithoutTheMdnsPort)
{
    // Through the group, on every interface that is up and can multicast.
    responder = std::make_unique<FakeMdnsResponder>(FakeMdnsResponder::Mode::standard, kGroup, kMdnsPort, named("qb"));
    advertise(*responder);
    auto client = std::make_unique<MdnsClient>(clock, options());
    client->start();
    EXPECT_FALSE(client->asksForUnicast());
    EXPECT_EQ(names(client->interfaces()), (QStringList{"qa", "qb"})) << "qc cannot multicast, lo is loopback";
    ASSERT_NO_FATAL_FAILURE(expectFound(*client));
    EXPECT_FALSE(responder->questions().first().unicastResponse);
    client.reset();

    // A join that fails leaves that interface out; the client goes on with the rest.
    ASSERT_EQ(ns.limitMemberships(1), std::nullopt);
    client = std::make_unique<MdnsClient>(clock, options());
    client->start();
    EXPECT_EQ(client->interfaces().size(), 1);
    responder->clearRecords();
    advertise(*responder);
    const qsizetype before = responder->queryCount();
    std::vector<DnsName> services{DnsName::fromText("_wydevice._tcp.local")};
    discoverytest::Running<std::vector<ResourceRecord>> pointers(client->lookup(RecordType::ptr, services));
    ASSERT_TRUE(support::waitUntil([&] { return responder->queryCount() > before; }));
    support::spinFor(100);
    clock.advance(kWindowMs);
    ASSERT_TRUE(pointers.done());
    EXPECT_EQ(pointers.result().size(), 1u);
    client.reset();
    ASSERT_EQ(ns.limitMemberships(20), std::nullopt);

    // The mDNS port taken by a responder that does not share it: the client asks
    // from a port of its own, for unicast answers.
    responder.reset();
    responder = std::make_unique<FakeMdnsResponder>(FakeMdnsResponder::Mode::standard, kGroup, kMdnsPort, named("qb"),
                                                    true);
    advertise(*responder);
    client = std::make_unique<MdnsClient>(clock, options());
    client->start();
    EXPECT_TRUE(client->asksForUnicast());
    ASSERT_NO_FATAL_FAILURE(expectFound(*client));
    EXPECT_TRUE(responder->questions().first().unicastResponse);
    client.reset();
    responder.reset();
    EXPECT_TRUE(support::takeLoopbackViolations().empty());
}

}  // namespace
