#pragma once

// One fuzz input for a message decoder: it either fails with the codec's own error
// or decodes to a value whose encoding decodes back to the same bytes; an input that
// is plain ASCII (so every text in it is valid UTF-8) must encode back unchanged.
// Anything else, a crash, a sanitizer report or another exception, is a finding.

#include "native_bridge/compact_codec/compact_codec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

namespace fuzz {

template <typename Message>
int decodeOne(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    std::optional<Message> decoded;
    try {
        decoded = bindings::compactDeserialize<Message>(input);
    } catch (const bindings::WireError&) {
        return 0;
    }
    const auto encoded = bindings::compactSerialize(*decoded);
    if (bindings::compactSerialize(bindings::compactDeserialize<Message>(encoded)) != encoded)
        std::abort();
    const bool ascii = std::all_of(input.begin(), input.end(), [](std::uint8_t byte) { return byte < 0x80; });
    if (ascii && !std::equal(encoded.begin(), encoded.end(), input.begin(), input.end()))
        std::abort();
    return 0;
}

}  // namespace fuzz

#define QUORVANE_WIRE_FUZZER(Message)                                                  \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) \
    {                                                                                  \
        return fuzz::decodeOne<Message>(data, size);                                   \
    }
