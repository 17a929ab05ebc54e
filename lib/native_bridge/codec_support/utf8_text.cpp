#include "native_bridge/codec_support/utf8_text.h"

#include <cstddef>

namespace bindings {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

struct Lead {
    std::size_t length;         // of the whole sequence; 0 for a byte that starts none
    std::uint8_t secondLow;     // the second byte's range, narrower after E0, ED, F0, F4
    std::uint8_t secondHigh;
};

Lead leadOf(std::uint8_t byte)
{
    if (byte < 0x80)
        return {1, 0, 0};
    if (byte >= 0xC2 && byte <= 0xDF)
        return {2, 0x80, 0xBF};
    if (byte == 0xE0)
        return {3, 0xA0, 0xBF};
    if (byte == 0xED)
        return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF)
        return {3, 0x80, 0xBF};
    if (byte == 0xF0)
        return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3)
        return {4, 0x80, 0xBF};
    if (byte == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// The length of the well-formed sequence at `at`, or 0 with `consumed` set to the
// maximal subpart that one replacement stands for.
std::size_t sequenceAt(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t& consumed)
{
    const Lead lead = leadOf(bytes[at]);
    if (lead.length == 0) {
        consumed = 1;
        return 0;
    }
    for (std::size_t i = 1; i < lead.length; ++i) {
        const std::uint8_t low = i == 1 ? lead.secondLow : 0x80;
        const std::uint8_t high = i == 1 ? lead.secondHigh : 0xBF;
        if (at + i >= bytes.size() || bytes[at + i] < low || bytes[at + i] > high) {
            consumed = i;
            return 0;
        }
    }
    return lead.length;
}

}  // namespace

std::string utf8Text(std::span<const std::uint8_t> bytes)
{
    std::string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes[at] < 0x80) {
            text.push_back(static_cast<char>(bytes[at]));
            ++at;
            continue;
        }
        std::size_t consumed = 0;
        const std::size_t length = sequenceAt(bytes, at, consumed);
        if (length == 0) {
            text.append(kReplacement);
            at += consumed;
            continue;
        }
        text.append(reinterpret_cast<const char*>(bytes.data() + at), length);
        at += length;
    }
    return text;
}

}  // namespace bindings
