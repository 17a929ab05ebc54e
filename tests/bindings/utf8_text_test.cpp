/*
 * Checks how utf8Text repairs ill-formed UTF-8, first on raw bytes and then through a decoded
 * message. Rows give input and expected output as hex, so the comparison is byte by byte and does
 * not depend on how a console shows the text.
 */
#include "wire_examples.h"

#include "native_bridge/codec_support/utf8_text.h"
#include "native_bridge/compact_codec/compact_codec.h"

#include <gtest/gtest.h>

namespace {

using wire::hex;

struct Utf8Row {
    std::string name;
    std::string bytes;
    std::string text;  // hex of the expected UTF-8
};

void PrintTo(const Utf8Row& row, std::ostream* os) { *os << row.name; }

class Utf8Text : public testing::TestWithParam<Utf8Row> {};

// An ill-formed stretch is replaced by its longest valid beginning. E9 9D 41 gives one replacement
// and 41, because E9 9D could start a three-byte sequence. E0 80 80 gives three, because 80 may
// not follow E0 and so each byte stands alone.
TEST_P(Utf8Text, EachIllFormedSubpartBecomesOneReplacement)
{
    const auto bytes = hex(GetParam().bytes);
    const auto expected = hex(GetParam().text);
    const std::string text = bindings::utf8Text(bytes);
    // Built from the iterators, so a NUL byte counts like any other.
    EXPECT_EQ(wire::Bytes(text.begin(), text.end()), expected);
}

// EF BF BD is U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Text,
    testing::Values(Utf8Row{"valid_text_unchanged", "61 | E9 9D B6 | E2 82 AC | F0 9D 84 9E",
                            "61 E9 9D B6 E2 82 AC F0 9D 84 9E"},
                    Utf8Row{"lone_continuation", "80 61", "EF BF BD 61"},
                    Utf8Row{"cut_three_byte_sequence", "E9 9D 41", "EF BF BD 41"},
                    Utf8Row{"cut_at_the_end", "61 F0 9F 98", "61 EF BF BD"},
                    Utf8Row{"overlong_two_byte", "C0 80", "EF BF BD EF BF BD"},
                    Utf8Row{"overlong_three_byte", "E0 80 80", "EF BF BD EF BF BD EF BF BD"},
                    Utf8Row{"surrogate", "ED A0 80", "EF BF BD EF BF BD EF BF BD"},
                    Utf8Row{"beyond_the_last_code_point", "F4 90 80 80", "EF BF BD EF BF BD EF BF BD EF BF BD"},
                    Utf8Row{"never_a_lead_byte", "FF FE", "EF BF BD EF BF BD"},
                    Utf8Row{"nul_kept", "00", "00"}),
    [](const auto& info) { return info.param.name; });

TEST(Utf8Text, ADecodedTextCarriesTheReplacement)
{
    // An ExportProgress whose error text holds one stray byte.
    const auto bytes = hex("03 00 00 00 | C8 00 00 00 00 00 00 00 | 32 00 00 00 00 00 00 00"
                           " | 01 03 00 00 00 00 00 00 00 61 FF 62");
    // The literal is split because a b straight after \xBD would be read as a further hex digit.
    // The length 3 counts the bytes sent, 61 FF 62; the repaired text has five.
    EXPECT_EQ(bindings::compactDeserialize<bindings::ExportProgress>(bytes).error, "a\xEF\xBF\xBD" "b");
}

}  // namespace
