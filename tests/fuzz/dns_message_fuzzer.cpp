// The DNS codec, two ways, chosen by the first byte:
//  - even: the rest is a datagram off the network. Decoding ends in a message or a
//    DnsError; a decoded message encodes without error and decodes back to itself.
//  - odd: the rest is a recipe for a message whose names share suffixes, so the
//    encoding is full of compression pointers. It encodes or is refused with
//    DnsError; what encodes decodes back to itself, and every cut of it, and the
//    encoding with one byte changed, ends in a message or a DnsError.
// Anything else (a crash, a sanitizer report, another exception, a mismatch) is a
// finding.

#include "services/device_discovery/dns_message.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <optional>

namespace {

using namespace client::dns;
using Bytes = std::vector<std::uint8_t>;

std::optional<Message> tryDecode(const Bytes& bytes)
{
    try {
        return decodeMessage(bytes);
    } catch (const DnsError&) {
        return std::nullopt;
    }
}

void roundTrip(const Message& message)
{
    const Bytes encoded = encodeMessage(message);
    const std::optional<Message> again = tryDecode(encoded);
    if (!again || !(*again == message))
        std::abort();
}

DnsName pickName(FuzzedDataProvider& in, std::vector<DnsName>& names)
{
    // Mostly a known name, or one more label in front of a known name.
    if (!names.empty() && in.ConsumeBool()) {
        DnsName name = names[in.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)];
        if (in.ConsumeBool())
            name.labels.insert(name.labels.begin(), in.ConsumeRandomLengthString(70));
        names.push_back(name);
        return name;
    }
    DnsName name;
    const int count = in.ConsumeIntegralInRange(0, 5);
    for (int i = 0; i < count; ++i)
        name.labels.push_back(in.ConsumeRandomLengthString(70));
    names.push_back(name);
    return name;
}

ResourceRecord pickRecord(FuzzedDataProvider& in, std::vector<DnsName>& names)
{
    ResourceRecord r;
    r.name = pickName(in, names);
    r.klass = in.ConsumeIntegralInRange<std::uint16_t>(0, 0x7FFF);
    r.cacheFlush = in.ConsumeBool();
    r.ttl = in.ConsumeIntegral<std::uint32_t>();
    switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
        r.type = static_cast<std::uint16_t>(RecordType::a);
        r.data = AData{{in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>(),
                        in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>()}};
        break;
    case 1:
        r.type = static_cast<std::uint16_t>(RecordType::ptr);
        r.data = PtrData{pickName(in, names)};
        break;
    case 2: {
        r.type = static_cast<std::uint16_t>(RecordType::srv);
        SrvData srv;
        srv.priority = in.ConsumeIntegral<std::uint16_t>();
        srv.weight = in.ConsumeIntegral<std::uint16_t>();
        srv.port = in.ConsumeIntegral<std::uint16_t>();
        srv.target = pickName(in, names);
        r.data = srv;
        break;
    }
    case 3: {
        r.type = static_cast<std::uint16_t>(RecordType::txt);
        TxtData txt;
        const int count = in.ConsumeIntegralInRange(0, 4);
        for (int i = 0; i < count; ++i)
            txt.strings.push_back(in.ConsumeRandomLengthString(300));
        r.data = txt;
        break;
    }
    default: {
        r.type = in.ConsumeIntegral<std::uint16_t>();
        const bool fields = r.type == 1 || r.type == 12 || r.type == 16 || r.type == 33;
        if (fields)
            r.type = 28;
        r.data = RawData{in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 64))};
        break;
    }
    }
    return r;
}

void fromRecipe(FuzzedDataProvider& in)
{
    std::vector<DnsName> names;
    Message m;
    m.id = in.ConsumeIntegral<std::uint16_t>();
    m.flags = in.ConsumeIntegral<std::uint16_t>();
    const int questions = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < questions; ++i) {
        Question q;
        q.name = pickName(in, names);
        q.type = in.ConsumeIntegral<std::uint16_t>();
        q.klass = in.ConsumeIntegralInRange<std::uint16_t>(0, 0x7FFF);
        q.unicastResponse = in.ConsumeBool();
        m.questions.push_back(q);
    }
    for (auto* section : {&m.answers, &m.authorities, &m.additionals}) {
        const int count = in.ConsumeIntegralInRange(0, 6);
        for (int i = 0; i < count; ++i)
            section->push_back(pickRecord(in, names));
    }

    Bytes encoded;
    try {
        encoded = encodeMessage(m);
    } catch (const DnsError&) {
        return;
    }
    const std::optional<Message> decoded = tryDecode(encoded);
    if (!decoded || !(*decoded == m))
        std::abort();
    const std::size_t cut = in.ConsumeIntegralInRange<std::size_t>(0, encoded.size());
    (void)tryDecode(Bytes(encoded.begin(), encoded.begin() + static_cast<std::ptrdiff_t>(cut)));
    if (!encoded.empty()) {
        Bytes changed = encoded;
        changed[in.ConsumeIntegralInRange<std::size_t>(0, changed.size() - 1)] = in.ConsumeIntegral<std::uint8_t>();
        if (const auto message = tryDecode(changed))
            roundTrip(*message);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0) {
        if (const auto message = tryDecode(Bytes(data + 1, data + size)))
            roundTrip(*message);
        return 0;
    }
    FuzzedDataProvider in(data + 1, size - 1);
    fromRecipe(in);
    return 0;
}
