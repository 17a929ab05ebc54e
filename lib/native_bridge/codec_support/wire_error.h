#pragma once

// Failures of the wire codec. Nothing inside the codec catches them: a failed decode
// delivers no value.

#include <stdexcept>
#include <string>

namespace bindings {

// A value that cannot be written, or bytes that are no valid message; what() is the
// failure's text.
class WireError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A read that would pass the end of the input, or a count of elements that the bytes
// left could not hold.
class WireRangeError final : public WireError {
public:
    WireRangeError(std::size_t offset, std::size_t wanted, std::size_t inputLength)
        : WireError("RangeError: " + std::to_string(wanted) + " bytes wanted at offset " + std::to_string(offset)
                    + " of an input of " + std::to_string(inputLength) + " bytes")
    {
    }
};

}  // namespace bindings
