/*
 * Turns DNS message bytes into a Message and back. decodeMessage moves one Reader forward over the
 * bytes, header first, then the questions, then the three record sections; encodeMessage fills one
 * Writer in the same order. A single Reader or Writer serves the whole message because compression
 * pointers are offsets from its first byte. readRecord fixes where a record's data ends before
 * readData picks the fields by type, while writeRecord fills in that length afterwards. Malformed
 * input surfaces as DnsError, so a caller gets a whole message or none.
 */
#include "services/device_discovery/dns_message.h"

#include <algorithm>
#include <map>
#include <utility>

namespace client::dns {
namespace {

// Folds A to Z only and leaves other bytes, those of UTF-8 text included, as they are, whatever
// the locale.
char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string at(std::size_t offset)
{
    return " at offset " + std::to_string(offset);
}

[[noreturn]] void truncated(const char* what, std::size_t offset)
{
    throw DnsError(std::string("DNS message ends inside ") + what + at(offset));
}

// A cursor over the message. It holds a view, so the bytes must outlive it, and _pos stays at or
// below their size, which need() relies on.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

    [[nodiscard]] std::size_t pos() const { return _pos; }
    void seek(std::size_t pos) { _pos = pos; }
    [[nodiscard]] std::size_t size() const { return _bytes.size(); }

    void need(std::size_t count, const char* what) const
    {
        // With _pos within the bytes this subtraction cannot wrap, whereas _pos + count could
        // overflow for a huge count.
        if (_bytes.size() - _pos < count)
            truncated(what, _pos);
    }

    std::uint8_t u8(const char* what)
    {
        need(1, what);
        return _bytes[_pos++];
    }

    std::uint16_t u16(const char* what)
    {
        need(2, what);
        const auto value = static_cast<std::uint16_t>((_bytes[_pos] << 8) | _bytes[_pos + 1]);
        _pos += 2;
        return value;
    }

    std::uint32_t u32(const char* what)
    {
        // The high half needs its own statement: the operands of | have no fixed evaluation order,
        // so two u16 calls in one expression could swap the halves.
        const std::uint32_t high = u16(what);
        return (high << 16) | u16(what);
    }

    // A name whose own bytes (before any pointer) end by `end`; a pointer may lead
    // anywhere before the part it is in, which makes every jump go strictly back.
    DnsName name(std::size_t end)
    {
        // The local cursor p follows labels and pointers, while _pos moves only past the name's
        // own bytes, so the caller continues right behind them.
        DnsName name;
        std::size_t wire = 1;  // the final zero
        std::size_t p = _pos;
        // Until the first jump the name must stay within the caller's bound; after it the bound is
        // the whole message.
        std::size_t limit = end;
        std::size_t partStart = _pos;
        bool jumped = false;
        for (;;) {
            if (p >= limit)
                truncated("a name", p);
            const std::uint8_t length = _bytes[p];
            // The top two bits choose the kind: 11 is a pointer, 00 a label of up to 63 octets,
            // and 01 or 10 is refused below.
            if ((length & 0xC0) == 0xC0) {
                if (p + 1 >= limit)
                    truncated("a compression pointer", p);
                // The low 14 bits are the offset: the bytes C0 0C give 12.
                const std::size_t target = (static_cast<std::size_t>(length & 0x3F) << 8) | _bytes[p + 1];
                // A part that starts at 40 may jump to 12, and from there only to 0 through 11, so
                // the loop ends even when pointers lead straight to pointers.
                if (target >= partStart)
                    throw DnsError("compression pointer" + at(p) + " does not point back");
                // Only the first pointer ends the name's own bytes; later ones lie in earlier
                // parts of the message.
                if (!jumped)
                    _pos = p + 2;
                jumped = true;
                p = target;
                partStart = target;
                limit = _bytes.size();
                continue;
            }
            if ((length & 0xC0) != 0)
                throw DnsError("label of a reserved kind" + at(p));
            if (length == 0) {
                if (!jumped)
                    _pos = p + 1;
                return name;
            }
            wire += 1 + length;
            // Labels reached through pointers count too, so a short message cannot expand into an
            // endless name. For "a.local" the sum is 1 + 2 + 6 = 9.
            if (wire > kMaxNameOctets)
                throw DnsError("name longer than 255 octets" + at(p));
            // p is below limit here, so the subtraction cannot wrap; the 1 is the length octet
            // itself.
            if (limit - p - 1 < length)
                truncated("a label", p);
            name.labels.emplace_back(reinterpret_cast<const char*>(_bytes.data() + p + 1), length);
            p += 1 + length;
        }
    }

    std::vector<std::uint8_t> bytes(std::size_t count)
    {
        need(count, "record data");
        std::vector<std::uint8_t> out(_bytes.begin() + static_cast<std::ptrdiff_t>(_pos),
                                      _bytes.begin() + static_cast<std::ptrdiff_t>(_pos + count));
        _pos += count;
        return out;
    }

    // Does no bounds check of its own: the caller must first compare count with the bytes left, as
    // the TXT branch does.
    std::string text(std::size_t count)
    {
        std::string out(reinterpret_cast<const char*>(_bytes.data() + _pos), count);
        _pos += count;
        return out;
    }

private:
    std::span<const std::uint8_t> _bytes;
    std::size_t _pos = 0;
};

Question readQuestion(Reader& in)
{
    Question q;
    q.name = in.name(in.size());
    q.type = in.u16("a question");
    const std::uint16_t klass = in.u16("a question");
    // A class word of 0x8001 becomes class 1 with the flag set.
    q.klass = klass & 0x7FFF;
    q.unicastResponse = (klass & 0x8000) != 0;
    return q;
}

// Needs an end that lies within the message, and on success leaves the cursor exactly there. The
// alternative chosen for each type must agree with kindOf and hasFields, or a decoded record could
// not be encoded again.
RecordData readData(Reader& in, std::uint16_t type, std::size_t end)
{
    const std::size_t start = in.pos();
    const std::size_t length = end - start;
    // A name stops at its zero or its first pointer, which may come before end; leftover bytes
    // make the record invalid.
    auto expectEnd = [&](const char* what) {
        if (in.pos() != end)
            throw DnsError(std::string(what) + " data of " + std::to_string(length) + " bytes has bytes after its name" +
                           at(start));
    };
    switch (static_cast<RecordType>(type)) {
    case RecordType::a: {
        if (length != 4)
            throw DnsError("A data of " + std::to_string(length) + " bytes" + at(start));
        AData data;
        for (auto& byte : data.address)
            byte = in.u8("A data");
        return data;
    }
    case RecordType::ptr: {
        PtrData data{in.name(end)};
        expectEnd("PTR");
        return data;
    }
    case RecordType::srv: {
        // The three 16-bit fields take 6 bytes and the shortest name, the root, one more. This
        // also keeps the u16 reads inside the record, since need() looks only at the end of the
        // message.
        if (length < 7)
            throw DnsError("SRV data of " + std::to_string(length) + " bytes" + at(start));
        SrvData data;
        data.priority = in.u16("SRV data");
        data.weight = in.u16("SRV data");
        data.port = in.u16("SRV data");
        data.target = in.name(end);
        expectEnd("SRV");
        return data;
    }
    case RecordType::txt: {
        TxtData data;
        // Empty data gives no strings. The bytes 03 61 3D 62 00 give two, "a=b" and an empty one.
        while (in.pos() < end) {
            const std::size_t stringStart = in.pos();
            const std::uint8_t count = in.u8("TXT data");
            // The length octet was read below end, so the cursor is at most at end and the
            // difference cannot wrap.
            if (end - in.pos() < count)
                throw DnsError("TXT string overruns its record" + at(stringStart));
            data.strings.push_back(in.text(count));
        }
        return data;
    }
    default:
        return RawData{in.bytes(length)};
    }
}

ResourceRecord readRecord(Reader& in)
{
    ResourceRecord r;
    r.name = in.name(in.size());
    r.type = in.u16("a record");
    const std::uint16_t klass = in.u16("a record");
    r.klass = klass & 0x7FFF;
    r.cacheFlush = (klass & 0x8000) != 0;
    r.ttl = in.u32("a record");
    const std::uint16_t length = in.u16("a record");
    // Must come before readData, which takes end as a valid bound without comparing it with the
    // message size.
    in.need(length, "record data");
    const std::size_t end = in.pos() + length;
    r.data = readData(in, r.type, end);
    in.seek(end);
    return r;
}

void readRecords(Reader& in, std::uint16_t count, std::vector<ResourceRecord>& out)
{
    // Nothing is reserved from count, a number taken from the input; a count above the records
    // present throws at the first one missing.
    for (std::uint16_t i = 0; i < count; ++i)
        out.push_back(readRecord(in));
}

// Builds the message from its first byte, so _out.size() is also the offset a compression pointer
// needs. _suffixes remembers where each name suffix was written.
class Writer {
public:
    void u8(std::uint8_t v) { _out.push_back(v); }
    void u16(std::uint16_t v)
    {
        _out.push_back(static_cast<std::uint8_t>(v >> 8));
        _out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    void u32(std::uint32_t v)
    {
        u16(static_cast<std::uint16_t>(v >> 16));
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
    }
    void bytes(const std::uint8_t* data, std::size_t count) { _out.insert(_out.end(), data, data + count); }
    void text(const std::string& s) { _out.insert(_out.end(), s.begin(), s.end()); }

    // Each suffix written once; later names point at it.
    void name(const DnsName& name)
    {
        // The whole name is checked before its first byte goes out. An empty label would read as
        // the closing zero, and one over 63 octets would spill into the bits that mark the kind.
        // The total is the uncompressed length, even if a pointer shortens the name.
        std::size_t wire = 1;
        for (const auto& label : name.labels) {
            if (label.empty() || label.size() > kMaxLabelOctets)
                throw DnsError("label of " + std::to_string(label.size()) + " octets in " + name.toText());
            wire += 1 + label.size();
        }
        if (wire > kMaxNameOctets)
            throw DnsError("name longer than 255 octets: " + name.toText());
        // If "_http._tcp.local" was written at offset 12, its suffixes sit at 12, 18 and 23. A
        // later "_ipp._tcp.local" then writes the label "_ipp" and the pointer 0xC012, which leads
        // to offset 18.
        for (std::size_t i = 0; i < name.labels.size(); ++i) {
            std::vector<std::string> suffix(name.labels.begin() + static_cast<std::ptrdiff_t>(i), name.labels.end());
            const auto known = _suffixes.find(suffix);
            if (known != _suffixes.end()) {
                // A pointer ends the name, so no zero follows it.
                u16(static_cast<std::uint16_t>(0xC000 | known->second));
                return;
            }
            // A pointer holds 14 bits, so a suffix from 0x4000 on is written out but not
            // remembered.
            if (_out.size() < 0x4000)
                _suffixes.emplace(std::move(suffix), static_cast<std::uint16_t>(_out.size()));
            u8(static_cast<std::uint8_t>(name.labels[i].size()));
            text(name.labels[i]);
        }
        u8(0);
    }

    [[nodiscard]] std::size_t size() const { return _out.size(); }
    // Overwrites two bytes already written; at + 1 must be below size().
    void patch16(std::size_t at, std::uint16_t v)
    {
        _out[at] = static_cast<std::uint8_t>(v >> 8);
        _out[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
    }

    // Call this last: the offsets in _suffixes refer to the buffer that leaves here.
    std::vector<std::uint8_t> take() { return std::move(_out); }

private:
    std::vector<std::uint8_t> _out;
    std::map<std::vector<std::string>, std::uint16_t> _suffixes;
};

// For raw bytes the answer is any, which here means "no fields" rather than a type on the wire.
RecordType kindOf(const RecordData& data)
{
    struct Kind {
        RecordType operator()(const AData&) const { return RecordType::a; }
        RecordType operator()(const PtrData&) const { return RecordType::ptr; }
        RecordType operator()(const SrvData&) const { return RecordType::srv; }
        RecordType operator()(const TxtData&) const { return RecordType::txt; }
        RecordType operator()(const RawData&) const { return RecordType::any; }
    };
    return std::visit(Kind{}, data);
}

bool hasFields(std::uint16_t type)
{
    switch (static_cast<RecordType>(type)) {
    case RecordType::a:
    case RecordType::ptr:
    case RecordType::srv:
    case RecordType::txt:
        return true;
    default:
        return false;
    }
}

void writeData(Writer& out, const ResourceRecord& r)
{
    const RecordType kind = kindOf(r.data);
    // An AAAA record (28) must carry RawData, for example, while an A record carrying RawData is
    // refused.
    const bool fits = hasFields(r.type) ? kind == static_cast<RecordType>(r.type) : kind == RecordType::any;
    if (!fits)
        throw DnsError("record of type " + std::to_string(r.type) + " carries data of another type");
    if (const auto* a = std::get_if<AData>(&r.data)) {
        out.bytes(a->address.data(), a->address.size());
    } else if (const auto* ptr = std::get_if<PtrData>(&r.data)) {
        out.name(ptr->target);
    } else if (const auto* srv = std::get_if<SrvData>(&r.data)) {
        out.u16(srv->priority);
        out.u16(srv->weight);
        out.u16(srv->port);
        out.name(srv->target);
    } else if (const auto* txt = std::get_if<TxtData>(&r.data)) {
        // No strings means no data bytes, which readData turns back into no strings.
        for (const auto& s : txt->strings) {
            if (s.size() > 255)
                throw DnsError("TXT string of " + std::to_string(s.size()) + " octets");
            out.u8(static_cast<std::uint8_t>(s.size()));
            out.text(s);
        }
    } else {
        const auto& raw = std::get<RawData>(r.data);
        out.bytes(raw.bytes.data(), raw.bytes.size());
    }
}

// The class's top bit carries the flag beside it.
std::uint16_t classWord(std::uint16_t klass, bool topBit)
{
    // Class 1 with its flag goes out as 0x8001; a class already using the top bit would be read
    // back as a flag.
    if (klass > 0x7FFF)
        throw DnsError("class " + std::to_string(klass) + " does not fit beside its flag");
    return static_cast<std::uint16_t>(klass | (topBit ? 0x8000 : 0));
}

void writeRecord(Writer& out, const ResourceRecord& r)
{
    out.name(r.name);
    out.u16(r.type);
    out.u16(classWord(r.klass, r.cacheFlush));
    out.u32(r.ttl);
    // The length is known only once the data is written, because names in it may shrink to
    // pointers, so a zero holds its place.
    const std::size_t lengthAt = out.size();
    out.u16(0);
    writeData(out, r);
    // The 2 is the length field itself, which does not count: an A record ends up with 4.
    const std::size_t length = out.size() - lengthAt - 2;
    if (length > 0xFFFF)
        throw DnsError("record data of " + std::to_string(length) + " bytes");
    out.patch16(lengthAt, static_cast<std::uint16_t>(length));
}

std::uint16_t count16(std::size_t count, const char* what)
{
    if (count > 0xFFFF)
        throw DnsError(std::string("more than 65535 ") + what);
    return static_cast<std::uint16_t>(count);
}

}  // namespace

DnsName DnsName::fromText(std::string_view text)
{
    DnsName name;
    if (text.empty() || text == ".")
        return name;
    std::string label;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A backslash at the very end has no character to escape and is kept as it is.
        if (c == '\\' && i + 1 < text.size()) {
            label += text[++i];
        } else if (c == '.') {
            name.labels.push_back(std::move(label));
            // A moved-from string has an unspecified value, so it is cleared before reuse.
            label.clear();
        } else {
            label += c;
        }
    }
    // A closing dot adds no empty label: "a.b." and "a.b" both give two. An empty label in the
    // middle, as in "a..b", is kept and refused when encoded.
    if (!label.empty() || text.back() != '.')
        name.labels.push_back(std::move(label));
    return name;
}

std::string DnsName::toText() const
{
    if (labels.empty())
        return ".";
    std::string out;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (i > 0)
            out += '.';
        // The escapes let fromText tell a dot inside a label from a separator: the labels "my.box"
        // and "local" give "my\.box.local".
        for (const char c : labels[i]) {
            if (c == '.' || c == '\\')
                out += '\\';
            out += c;
        }
    }
    return out;
}

bool DnsName::sameAs(const DnsName& other) const
{
    // Passing both ends of each range makes a differing label count or label length compare
    // unequal instead of reading past the shorter one.
    return std::equal(labels.begin(), labels.end(), other.labels.begin(), other.labels.end(),
                      [](const std::string& a, const std::string& b) {
                          return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return foldAscii(x) == foldAscii(y); });
                      });
}

DnsName DnsName::folded() const
{
    DnsName out = *this;
    for (auto& label : out.labels)
        std::transform(label.begin(), label.end(), label.begin(), foldAscii);
    return out;
}

Message decodeMessage(std::span<const std::uint8_t> bytes)
{
    Reader in(bytes);
    Message m;
    m.id = in.u16("the header");
    m.flags = in.u16("the header");
    const std::uint16_t questions = in.u16("the header");
    const std::uint16_t answers = in.u16("the header");
    const std::uint16_t authorities = in.u16("the header");
    const std::uint16_t additionals = in.u16("the header");
    for (std::uint16_t i = 0; i < questions; ++i)
        m.questions.push_back(readQuestion(in));
    readRecords(in, answers, m.answers);
    readRecords(in, authorities, m.authorities);
    readRecords(in, additionals, m.additionals);
    return m;
}

std::vector<std::uint8_t> encodeMessage(const Message& m)
{
    Writer out;
    out.u16(m.id);
    out.u16(m.flags);
    out.u16(count16(m.questions.size(), "questions"));
    out.u16(count16(m.answers.size(), "answers"));
    out.u16(count16(m.authorities.size(), "authority records"));
    out.u16(count16(m.additionals.size(), "additional records"));
    for (const auto& q : m.questions) {
        out.name(q.name);
        out.u16(q.type);
        out.u16(classWord(q.klass, q.unicastResponse));
    }
    // This order must match the counts written above and the order in which decodeMessage reads.
    for (const auto* section : {&m.answers, &m.authorities, &m.additionals}) {
        for (const auto& r : *section)
            writeRecord(out, r);
    }
    return out.take();
}

Message queryMessage(const DnsName& name, RecordType type)
{
    return queryMessage({Question{name, static_cast<std::uint16_t>(type), kClassIn, false}});
}

Message queryMessage(std::vector<Question> questions, std::vector<ResourceRecord> knownAnswers)
{
    Message m;
    m.questions = std::move(questions);
    m.answers = std::move(knownAnswers);
    return m;
}

}  // namespace client::dns
