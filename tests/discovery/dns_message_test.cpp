// The DNS message codec: round trips, name compression both ways, a hand-written
// packet, and the inputs that must end in a clean DnsError.

#include "services/device_discovery/dns_message.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace client::dns;
using Bytes = std::vector<std::uint8_t>;

// Concatenates byte values and texts: bytes({0x01}, "a", {0x00}).
struct Chunk {
    // Overload resolution tries this constructor first for a braced list, so {0} means one zero
    // byte and not a null text pointer. Values keep their low eight bits.
    Chunk(std::initializer_list<int> values)
    {
        for (int v : values)
            bytes.push_back(static_cast<std::uint8_t>(v));
    }
    // Stops at the first NUL and leaves it out, so zero bytes have to come from a number list or a
    // std::string.
    Chunk(const char* text) : bytes(text, text + std::char_traits<char>::length(text)) {}
    Chunk(const std::string& text) : bytes(text.begin(), text.end()) {}
    Bytes bytes;
};

Bytes bytes(std::initializer_list<Chunk> chunks)
{
    Bytes out;
    for (const auto& p : chunks)
        out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    return out;
}

// Builds the 12 header bytes: id 0, flags 0x8400, then four big-endian counts in the order of the
// parameters. Each count fills just the low byte, so it must stay below 256. The counts are not
// checked against what follows, which lets a packet promise records it lacks.
Bytes header(int questions, int answers, int authorities = 0, int additionals = 0)
{
    return bytes({{0, 0, 0x84, 0x00, 0, questions, 0, answers, 0, authorities, 0, additionals}});
}

// Takes the left side by value and appends to that copy, so shared pieces such as kTypeClass stay
// unchanged through a chain of +.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Type and data are set independently, so a record whose data does not match its type can be
// built; the refusal rows depend on that.
ResourceRecord rr(const std::string& name, RecordType type, RecordData data, std::uint32_t ttl = 120,
                  bool flush = false)
{
    ResourceRecord r;
    r.name = DnsName::fromText(name);
    r.type = static_cast<std::uint16_t>(type);
    r.ttl = ttl;
    r.cacheFlush = flush;
    r.data = std::move(data);
    return r;
}

// For types the codec has no fields for; the data is held as plain bytes.
ResourceRecord rawRecord(const std::string& name, std::uint16_t type, Bytes data)
{
    ResourceRecord r;
    r.name = DnsName::fromText(name);
    r.type = type;
    r.ttl = 10;
    r.data = RawData{std::move(data)};
    return r;
}

// Takes labels as they are, without parsing text, so dots, backslashes, NUL bytes and overlong
// labels reach the encoder unchanged.
DnsName labels(std::vector<std::string> parts)
{
    return DnsName{std::move(parts)};
}

Message response(std::vector<ResourceRecord> answers, std::vector<ResourceRecord> additionals = {})
{
    Message m;
    m.flags = kFlagResponse | kFlagAuthoritative;
    m.answers = std::move(answers);
    m.additionals = std::move(additionals);
    return m;
}

struct RoundTripRow {
    const char* name;
    Message message;
};

class RoundTrip : public testing::TestWithParam<RoundTripRow> {};

// Encoding comes first, so these rows show that the two directions agree, not that the bytes are
// right; the tests with hand-written bytes cover that.
TEST_P(RoundTrip, DecodesBackToTheSameMessage)
{
    const Message& m = GetParam().message;
    const Bytes encoded = encodeMessage(m);
    EXPECT_EQ(decodeMessage(encoded), m);
}

// None of its labels needs escaping, so toText() gives back exactly this string and the tests can
// compare against it.
const std::string kInstance = "WY0001._wydevice._tcp.local";

// Id and flags are non-zero so that a codec dropping either would break the round trip.
Message withQuestion(Question q)
{
    Message m;
    m.id = 0x1234;
    m.flags = 0x0100;
    m.questions.push_back(std::move(q));
    return m;
}

// Puts one entry in each of the four sections, so records landing in the wrong section or order
// make the comparison fail.
Message allSections()
{
    Message m = response({rr("_wydevice._tcp.local", RecordType::ptr, PtrData{DnsName::fromText(kInstance)})});
    m.id = 0xBEEF;
    m.questions.push_back({DnsName::fromText("_wydevice._tcp.local"), 12, kClassIn, false});
    // A TTL of 0 must survive as a real value.
    m.authorities.push_back(rr("wy0001.local", RecordType::a, AData{{10, 1, 2, 3}}, 0));
    m.additionals.push_back(rr(kInstance, RecordType::txt, TxtData{{"deviceId=WY0001"}}));
    return m;
}

// Type 47's data starts with C0 0C, which looks like a compression pointer, yet must come back as
// the same bytes. A TXT record with no strings and one with a single empty string must stay
// distinct. The 255-character string and the 63-character label are the longest their length bytes
// allow, and DnsName{} is the root, a name with no labels. The label with dots and a NUL shows
// that labels travel by length and not as text.
INSTANTIATE_TEST_SUITE_P(
    Messages, RoundTrip,
    testing::Values(
        RoundTripRow{"query", queryMessage(DnsName::fromText("_wydevice._tcp"), RecordType::ptr)},
        RoundTripRow{"instrumentResponse",
                     response({rr("_wydevice._tcp", RecordType::ptr, PtrData{DnsName::fromText(kInstance)}, 4500)},
                              {rr(kInstance, RecordType::srv, SrvData{0, 0, 9999, DnsName::fromText("wy0001.local")},
                                  120, true),
                               rr("wy0001.local", RecordType::a, AData{{192, 0, 2, 7}}, 120, true),
                               rr(kInstance, RecordType::txt,
                                  TxtData{{"deviceId=WY0001", "deviceModel=P4", "deviceName=Bridge 1", "path=/"}})})},
        RoundTripRow{"otherTypesAsBytes",
                     response({rawRecord("wy0001.local", 28, Bytes(16, 0xFE)),
                               rawRecord("wy0001.local", 47, bytes({{0xC0, 0x0C, 0x00, 0x01, 0x40}})),
                               rawRecord("x", 99, {})})},
        RoundTripRow{"txtShapes", response({rr(kInstance, RecordType::txt, TxtData{}),
                                            rr(kInstance, RecordType::txt, TxtData{{""}}),
                                            rr(kInstance, RecordType::txt, TxtData{{std::string(255, 'x'), "a=b=c"}})})},
        RoundTripRow{"oddLabels",
                     response({rr("x", RecordType::ptr,
                                  PtrData{labels({"My.Box\\", std::string("\0\xFF", 2), "LOCAL"})}),
                               rr("y", RecordType::srv, SrvData{65535, 1, 0, DnsName{}}),
                               rr("z", RecordType::ptr, PtrData{labels({std::string(63, 'q'), "local"})})})},
        RoundTripRow{"questionFlags", withQuestion({DnsName::fromText("wy0001.local"), 255, 255, true})},
        RoundTripRow{"allSections", allSections()}),
    [](const testing::TestParamInfo<RoundTripRow>& info) { return std::string(info.param.name); });

TEST(DnsMessageTest, ReadsAHandWrittenResponseWithCompression)
{
    // The PTR's target points back at the owner name; the TXT record's owner points
    // into the PTR's data; the TXT record carries the cache-flush bit.
    const Bytes packet =
        header(0, 1, 0, 1) +
        bytes({{9}, "_wydevice", {4}, "_tcp", {5}, "local", {0},  // offsets 12 to 33
               {0x00, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x11, 0x94, 0x00, 0x09},
               {6}, "WY0001", {0xC0, 0x0C},  // the instance name at offset 44
               {0xC0, 0x2C, 0x00, 0x10, 0x80, 0x01, 0x00, 0x00, 0x00, 0x78, 0x00, 0x17},
               {15}, "deviceId=WY0001", {6}, "path=/"});
    // The owner name takes 22 bytes, offsets 12 to 33, and ten bytes of type, class, TTL and
    // length follow, so the PTR data starts at 44, or 0x2C. Its length 9 is 1 + 6 for the label
    // plus 2 for the pointer. The TXT length 0x17 is 23: 1 + 15 + 1 + 6. Any change to the text
    // moves these offsets and lengths.
    const Message m = decodeMessage(packet);
    EXPECT_TRUE(m.isResponse());
    ASSERT_EQ(m.answers.size(), 1u);
    ASSERT_EQ(m.additionals.size(), 1u);
    EXPECT_EQ(m.answers[0].name.toText(), "_wydevice._tcp.local");
    // 0x1194 read in big-endian order.
    EXPECT_EQ(m.answers[0].ttl, 4500u);
    EXPECT_EQ(std::get<PtrData>(m.answers[0].data).target.toText(), kInstance);
    const ResourceRecord& txt = m.additionals[0];
    EXPECT_EQ(txt.name.toText(), kInstance);
    EXPECT_TRUE(txt.is(RecordType::txt));
    EXPECT_TRUE(txt.cacheFlush);
    // The class field on the wire is 0x8001; the top bit becomes cacheFlush and the remaining 1 is
    // the class.
    EXPECT_EQ(txt.klass, kClassIn);
    EXPECT_EQ(std::get<TxtData>(txt.data).strings, (std::vector<std::string>{"deviceId=WY0001", "path=/"}));
}

// Compares exact bytes, because a round trip would also pass if the encoder never compressed
// anything.
TEST(DnsMessageTest, WritesEachSuffixOnceAndPointsBackAtIt)
{
    Message m;
    m.questions.push_back({DnsName::fromText("a.local"), 12, kClassIn, false});
    m.answers.push_back(rr("b.a.local", RecordType::ptr, PtrData{DnsName::fromText("a.local")}, 1));
    // "a.local" starts right after the header at offset 12, so C0 0C stands for it both as the
    // tail of "b.a.local" and as the whole PTR target. The data length is therefore 2, the size of
    // the pointer and not of the name.
    const Bytes expected = header(1, 1) + bytes({{1}, "a", {5}, "local", {0}, {0, 12, 0, 1},  // question, offset 12
                                                 {1}, "b", {0xC0, 12},                        // b + pointer to a.local
                                                 {0, 12, 0, 1, 0, 0, 0, 1, 0, 2}, {0xC0, 12}});
    Bytes encoded = encodeMessage(m);
    encoded[2] = 0x84;  // the header helper's flags
    EXPECT_EQ(encoded, expected);
}

TEST(DnsMessageTest, LaterNamesShareSuffixesExactlyAsWritten)
{
    // Compression matches labels exactly, so a name differing only in case is written
    // out and decodes with its own spelling.
    const Message m = response({rr("wy.local", RecordType::a, AData{{127, 0, 0, 1}}),
                                rr("WY.LOCAL", RecordType::a, AData{{127, 0, 0, 2}}),
                                rr("wy.local", RecordType::a, AData{{127, 0, 0, 3}})});
    const Bytes encoded = encodeMessage(m);
    // After the header, a name written out takes 1 + 2 + 1 + 5 + 1 = 10 bytes and the rest of an A
    // record 10 + 4 = 14. The third name is a 2-byte pointer to the first, giving 76 in total.
    EXPECT_EQ(encoded.size(), 12u + (10 + 14) + (10 + 14) + (2 + 14));
    EXPECT_EQ(decodeMessage(encoded), m);
}

struct MalformedRow {
    const char* name;
    Bytes packet;
    // A part of the expected message, so the wording around it is free to change.
    const char* error;
};

class Malformed : public testing::TestWithParam<MalformedRow> {};

// Other exception types are not caught here, so they fail the test as well.
TEST_P(Malformed, EndsInACleanError)
{
    try {
        (void)decodeMessage(GetParam().packet);
        FAIL() << "decoded";
    } catch (const DnsError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
    }
}

// Type 1 and class 1, the four bytes that complete a question after its name.
const Bytes kTypeClass = bytes({{0, 1, 0, 1}});

// Fills 64 bytes: the length byte and 63 characters, the longest label the format allows.
Bytes longLabel(char c)
{
    return bytes({{63}, std::string(63, c)});
}

// An 11-byte record start: the root name, type, class 1, TTL 120 and the data length. The length
// is whatever the caller claims, so the bytes appended after it may be fewer or more.
Bytes recordHead(int type, int length)
{
    return bytes({{0}, {0, type, 0, 1, 0, 0, 0, 120, 0, length}});
}

// A pointer must aim before the start of its own name, not merely before itself: in
// "pointerIntoItsOwnName" it sits at 14 and aims at 12, where that name began. In the two-name
// loop the first pointer aims at 22, inside the second name, and already fails as a forward one.
// Four 63-character labels take 4 * 64 + 1 = 257 octets. "ptrNameBeyondItsData" has its closing
// zero in the packet but outside the 2 declared bytes, so a name must end within its record's
// data.
INSTANTIATE_TEST_SUITE_P(
    Packets, Malformed,
    testing::Values(
        MalformedRow{"empty", {}, "inside the header"},
        MalformedRow{"headerCut", bytes({{0, 0, 0x84, 0, 0}}), "inside the header"},
        MalformedRow{"questionMissing", header(1, 0), "inside a name"},
        MalformedRow{"questionTypeCut", header(1, 0) + bytes({{1}, "a", {0, 0}}), "inside a question"},
        MalformedRow{"pointerToItself", header(1, 0) + bytes({{0xC0, 12}}) + kTypeClass, "does not point back"},
        MalformedRow{"pointerForward", header(1, 0) + bytes({{0xC0, 14, 1}, "a", {0}}) + kTypeClass,
                     "does not point back"},
        MalformedRow{"pointerIntoItsOwnName", header(1, 0) + bytes({{1}, "a", {0xC0, 12}}) + kTypeClass,
                     "does not point back"},
        MalformedRow{"pointerLoopBetweenNames",
                     header(2, 0) + bytes({{1}, "a", {0xC0, 22}}) + kTypeClass + bytes({{1}, "b", {0xC0, 12}}) +
                         kTypeClass,
                     "does not point back"},
        MalformedRow{"pointerCut", header(1, 0) + bytes({{0xC0}}), "compression pointer"},
        MalformedRow{"reservedLabelKind", header(1, 0) + bytes({{0x40, 0}}) + kTypeClass, "reserved kind"},
        MalformedRow{"labelCut", header(1, 0) + bytes({{5}, "ab"}), "inside a label"},
        MalformedRow{"nameTooLong",
                     header(1, 0) + longLabel('a') + longLabel('b') + longLabel('c') + longLabel('d') +
                         bytes({{0}}) + kTypeClass,
                     "longer than 255 octets"},
        // 65, 129, 193, then 257 octets, each name one label and a pointer to the one before.
        MalformedRow{"nameTooLongThroughPointers",
                     header(4, 0) + longLabel('a') + bytes({{0}}) + kTypeClass + longLabel('b') +
                         bytes({{0xC0, 12}}) + kTypeClass + longLabel('c') + bytes({{0xC0, 81}}) + kTypeClass +
                         longLabel('d') + bytes({{0xC0, 151}}) + kTypeClass,
                     "longer than 255 octets"},
        MalformedRow{"recordHeaderCut", header(0, 1) + bytes({{0, 0, 1, 0}}), "inside a record"},
        MalformedRow{"recordDataCut", header(0, 1) + recordHead(1, 4) + bytes({{127, 0}}), "inside record data"},
        MalformedRow{"aOfFiveBytes", header(0, 1) + recordHead(1, 5) + bytes({{127, 0, 0, 1, 9}}), "A data of 5 bytes"},
        MalformedRow{"txtStringOverruns", header(0, 1) + recordHead(16, 3) + bytes({{5}, "ab"}),
                     "TXT string overruns"},
        MalformedRow{"srvTooShort", header(0, 1) + recordHead(33, 6) + bytes({{0, 0, 0, 0, 0x27, 0x0F}}),
                     "SRV data of 6 bytes"},
        MalformedRow{"ptrBytesAfterName", header(0, 1) + recordHead(12, 4) + bytes({{1}, "a", {0, 0xFF}}),
                     "bytes after its name"},
        MalformedRow{"ptrNameBeyondItsData", header(0, 1) + recordHead(12, 2) + bytes({{1}, "a", {0}}),
                     "inside a name"},
        MalformedRow{"secondRecordMissing", header(0, 2) + recordHead(1, 4) + bytes({{127, 0, 0, 1}}),
                     "inside a name"}),
    [](const testing::TestParamInfo<MalformedRow>& info) { return std::string(info.param.name); });

struct RefusalRow {
    const char* name;
    Message message;
    const char* error;
};

class Refused : public testing::TestWithParam<RefusalRow> {};

// The encoder must refuse what the format cannot carry, rather than cut a value short or write
// bytes that decode differently.
TEST_P(Refused, EncodingEndsInACleanError)
{
    try {
        (void)encodeMessage(GetParam().message);
        FAIL() << "encoded";
    } catch (const DnsError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
    }
}

Message oneRecord(ResourceRecord r)
{
    return response({std::move(r)});
}

// Sets the class after rr() has built the record, since rr() offers no parameter for it.
ResourceRecord withClass(ResourceRecord r, std::uint16_t klass)
{
    r.klass = klass;
    return r;
}

// The length rows go just past the limits of 63, 255 and 255; the four labels add up to 257 octets
// with their length bytes and closing zero. Type 99 has to carry RawData, so AData is refused
// there just as a name is in an A record. Class 0x8001 is refused because its top bit is the place
// of the cache-flush flag on the wire.
INSTANTIATE_TEST_SUITE_P(
    Messages, Refused,
    testing::Values(
        RefusalRow{"labelOf64", queryMessage(labels({std::string(64, 'a'), "local"}), RecordType::a), "label of 64"},
        RefusalRow{"emptyLabel", queryMessage(DnsName::fromText("a..local"), RecordType::a), "label of 0"},
        RefusalRow{"nameTooLong",
                   queryMessage(labels({std::string(63, 'a'), std::string(63, 'b'), std::string(63, 'c'),
                                        std::string(63, 'd')}),
                                RecordType::a),
                   "longer than 255"},
        RefusalRow{"txtStringOf256", oneRecord(rr("x", RecordType::txt, TxtData{{std::string(256, 't')}})),
                   "TXT string of 256"},
        RefusalRow{"aCarryingAName", oneRecord(rr("x", RecordType::a, PtrData{DnsName::fromText("y")})),
                   "carries data of another type"},
        RefusalRow{"otherTypeCarryingFields", oneRecord(rr("x", static_cast<RecordType>(99), AData{})),
                   "carries data of another type"},
        RefusalRow{"classWithTheTopBit", oneRecord(withClass(rr("x", RecordType::a, AData{}), 0x8001)),
                   "does not fit"}),
    [](const testing::TestParamInfo<RefusalRow>& info) { return std::string(info.param.name); });

TEST(DnsNameTest, TextFormKeepsDotsInsideLabels)
{
    // The text holds one backslash before the first dot, which makes that dot part of the label.
    // The final dot adds no empty label.
    const DnsName name = DnsName::fromText("My\\.Box._wydevice._tcp.local.");
    EXPECT_EQ(name.labels, (std::vector<std::string>{"My.Box", "_wydevice", "_tcp", "local"}));
    EXPECT_EQ(name.toText(), "My\\.Box._wydevice._tcp.local");
    EXPECT_EQ(DnsName::fromText(name.toText()), name);
    EXPECT_TRUE(DnsName::fromText("").labels.empty());
    EXPECT_TRUE(DnsName::fromText(".").labels.empty());
    // The root prints as "." and not as empty text, and both forms parse back to no labels.
    EXPECT_EQ(DnsName{}.toText(), ".");
}

TEST(DnsNameTest, ComparesAsciiLettersWithoutCase)
{
    EXPECT_TRUE(DnsName::fromText("WY0001.Local").sameAs(DnsName::fromText("wy0001.LOCAL")));
    EXPECT_FALSE(DnsName::fromText("wy0001.local").sameAs(DnsName::fromText("wy0001.local.x")));
    // Labels are compared one by one, so names that join to the same letters still differ.
    EXPECT_FALSE(DnsName::fromText("a.b").sameAs(DnsName::fromText("ab")));
    // The second bytes, 0x89 and 0xA9, differ just in bit 0x20, as ASCII cases do, so folding by
    // that bit alone would wrongly match them.
    EXPECT_FALSE(DnsName::fromText("\xC3\x89").sameAs(DnsName::fromText("\xC3\xA9")));  // É and é: not ASCII
    // Unlike sameAs(), == respects case, so this shows that folding yields lower case.
    EXPECT_EQ(DnsName::fromText("WY.Local").folded(), DnsName::fromText("wy.local"));
}

}  // namespace
