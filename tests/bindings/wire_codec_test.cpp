/*
 * Holds the compact codec to exact bytes, error texts and nesting limits. Whole messages come from
 * the shared examples: good ones are encoded and decoded in the type their variant holds, bad ones
 * go through decode, which picks the type from the row's kind. Single field types are written by
 * one callback and read by another from the expected bytes, not from the written ones, so a
 * mistake made alike in writer and reader still shows. The remaining tests cover the 32-bit limit,
 * the depth budget, Uint64, equality and text forms.
 */
#include "wire_examples.h"

#include "native_bridge/compact_codec/compact_codec.h"
#include "native_bridge/signals/trait_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace wire {

// GoogleTest finds these by argument-dependent lookup, so they have to stand in the namespace of
// the row types. Without them a failing row would be printed as raw bytes.
void PrintTo(const ByteExample& row, std::ostream* os) { *os << row.name; }
void PrintTo(const FailureExample& row, std::ostream* os) { *os << row.name; }

}  // namespace wire

namespace {

using namespace bindings;
using wire::hex;


// The result becomes part of the test name, so row names must be unique within a suite and made of
// letters, digits and underscores.
template <typename Row>
std::string rowName(const testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

// Turns the runtime kind into the compile-time type that compactDeserialize needs. The switch has
// no default, which lets a compiler warn about a kind left out; the throw after it covers a value
// outside the enumeration.
wire::Message decode(wire::MessageKind kind, const wire::Bytes& bytes)
{
    switch (kind) {
    case wire::MessageKind::exportCommand: return compactDeserialize<ExportCommand>(bytes);
    case wire::MessageKind::syncCommand: return compactDeserialize<SyncCommand>(bytes);
    case wire::MessageKind::exportProgress: return compactDeserialize<ExportProgress>(bytes);
    case wire::MessageKind::syncProgress: return compactDeserialize<SyncProgress>(bytes);
    case wire::MessageKind::displacementRecord: return compactDeserialize<DisplacementRecord>(bytes);
    }
    throw std::logic_error("no such message kind");
}

class WireBytes : public testing::TestWithParam<wire::ByteExample> {};

TEST_P(WireBytes, AValueEncodesToItsBytesAndTheBytesDecodeToIt)
{
    // The visitor is instantiated for each type in the variant, and Message is the type of the
    // value held, so the decode target follows from the example itself.
    std::visit(
        [&](const auto& value) {
            using Message = std::decay_t<decltype(value)>;
            // The two directions are checked against the same fixed bytes and not by a round trip,
            // which would also pass if both sides shared a wrong layout.
            EXPECT_EQ(compactSerialize(value), GetParam().bytes);
            EXPECT_EQ(compactDeserialize<Message>(GetParam().bytes), value);
        },
        GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Examples, WireBytes, testing::ValuesIn(wire::byteExamples()), rowName<wire::ByteExample>);

class WireFailures : public testing::TestWithParam<wire::FailureExample> {};

TEST_P(WireFailures, ADecodeFailsWithItsTextAndDeliversNothing)
{
    const auto& row = GetParam();
    try {
        (void)decode(row.kind, row.bytes);
        // Reached only when decode returns; otherwise the exception has already left the block,
        // and no partly read message comes out.
        ADD_FAILURE() << "decoded";
    } catch (const WireError& e) {
        EXPECT_EQ(std::string(e.what()), row.text);
        // The cast tells the two kinds of failure apart: running out of input must be a
        // WireRangeError, while a bad value in bytes that are present must be some other
        // WireError.
        EXPECT_EQ(dynamic_cast<const WireRangeError*>(&e) != nullptr, row.pastTheEnd);
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, WireFailures, testing::ValuesIn(wire::failureExamples()),
                         rowName<wire::FailureExample>);

// One field type written alone, then read back from exactly those bytes.
struct FieldRow {
    std::string name;
    // Takes the base class, so the row exercises the interface that the messages use and the test
    // chooses the compact implementation.
    std::function<void(BinarySerializer&)> write;
    std::string bytes;
    std::function<void(BinaryDeserializer&)> readBack;  // asserts on what it reads
};

void PrintTo(const FieldRow& row, std::ostream* os) { *os << row.name; }

class WireFields : public testing::TestWithParam<FieldRow> {};

TEST_P(WireFields, AFieldTypeHasItsBytes)
{
    CompactSerializer writer;
    GetParam().write(writer);
    const wire::Bytes expected = hex(GetParam().bytes);
    EXPECT_EQ(writer.bytes(), expected);
    // Reads the expected bytes, so the reader is tested even when the writer got them wrong.
    CompactDeserializer reader(expected);
    GetParam().readBack(reader);
    // Nothing may be left over: a reader that took 4 of the 8 bytes of a length could still return
    // an empty text, and only the offset would tell.
    EXPECT_EQ(reader.getOffset(), expected.size());
}

// An empty text, an empty byte string and an empty sequence all come down to this, an eight-byte
// count of zero with nothing after it.
const std::string kEightZeros = "00 00 00 00 00 00 00 00";

// Numbers are little-endian: int64 -2 is FE followed by seven FF. An optional is one byte, 00 or
// 01, with the value only after 01. Text and byte strings share one layout, an eight-byte count
// and then the bytes. Minus zero is checked by its sign bit because it compares equal to zero.
INSTANTIATE_TEST_SUITE_P(
    Types, WireFields,
    testing::Values(
        FieldRow{"absent_optional", [](auto& w) { TraitHelpers::serializeOptionI64(std::nullopt, w); }, "00",
                 [](auto& r) { EXPECT_EQ(TraitHelpers::deserializeOptionI64(r), std::nullopt); }},
        FieldRow{"present_optional_one", [](auto& w) { TraitHelpers::serializeOptionI64(1, w); },
                 "01 | 01 00 00 00 00 00 00 00", [](auto& r) { EXPECT_EQ(TraitHelpers::deserializeOptionI64(r), 1); }},
        FieldRow{"text_ab", [](auto& w) { w.serializeString("ab"); }, "02 00 00 00 00 00 00 00 | 61 62",
                 [](auto& r) { EXPECT_EQ(r.deserializeString(), "ab"); }},
        FieldRow{"empty_text", [](auto& w) { w.serializeString(""); }, kEightZeros,
                 [](auto& r) { EXPECT_EQ(r.deserializeString(), ""); }},
        FieldRow{"empty_byte_string", [](auto& w) { w.serializeUint8List({}); }, kEightZeros,
                 [](auto& r) { EXPECT_TRUE(r.deserializeUint8List().empty()); }},
        FieldRow{"byte_string", [](auto& w) { w.serializeUint8List(hex("00 FF 7F")); },
                 "03 00 00 00 00 00 00 00 | 00 FF 7F",
                 [](auto& r) { EXPECT_EQ(r.deserializeUint8List(), hex("00 FF 7F")); }},
        FieldRow{"empty_sequence", [](auto& w) { TraitHelpers::serializeVectorStr({}, w); }, kEightZeros,
                 [](auto& r) { EXPECT_TRUE(TraitHelpers::deserializeVectorStr(r).empty()); }},
        FieldRow{"field_less_variant_one", [](auto& w) { w.serializeVariantIndex(1); }, "01 00 00 00",
                 [](auto& r) { EXPECT_EQ(r.deserializeVariantIndex(), 1u); }},
        FieldRow{"uint64_one", [](auto& w) { w.serializeUint64(Uint64{1}); }, "01 00 00 00 00 00 00 00",
                 [](auto& r) { EXPECT_EQ(r.deserializeUint64(), Uint64{1}); }},
        FieldRow{"uint32_largest", [](auto& w) { w.serializeUint32(4294967295); }, "FF FF FF FF",
                 [](auto& r) { EXPECT_EQ(r.deserializeUint32(), 4294967295u); }},
        FieldRow{"int64_minus_two", [](auto& w) { w.serializeInt64(-2); }, "FE FF FF FF FF FF FF FF",
                 [](auto& r) { EXPECT_EQ(r.deserializeInt64(), -2); }},
        FieldRow{"float64_minus_zero", [](auto& w) { w.serializeFloat64(-0.0); }, "00 00 00 00 00 00 00 80",
                 [](auto& r) { EXPECT_TRUE(std::signbit(r.deserializeFloat64())); }},
        FieldRow{"bools", [](auto& w) {
                     // Two values in a row show that each bool takes exactly one byte; they have
                     // to be read back in the same order.
                     w.serializeBool(true);
                     w.serializeBool(false);
                 }, "01 00",
                 [](auto& r) {
                     EXPECT_TRUE(r.deserializeBool());
                     EXPECT_FALSE(r.deserializeBool());
                 }}),
    rowName<FieldRow>);

TEST(WireWriter, RefusesAUint32BeyondThirtyTwoBitsWithTheValueInTheText)
{
    // The first value is one above the largest uint32, 4294967295. Cut down to their low 32 bits,
    // the two would be written as 0 and 4294967295, plausible numbers that no reader could
    // recognise as wrong.
    const std::vector<std::pair<std::int64_t, std::string>> rows = {
        {4294967296, "The integer literal 4294967296 can't be represented in 32 bits."},
        {-4294967297, "The integer literal -4294967297 can't be represented in 32 bits."},
    };
    for (const auto& [value, text] : rows) {
        // A new writer for each row, so that the check for empty output concerns this value alone.
        CompactSerializer writer;
        try {
            writer.serializeUint32(value);
            ADD_FAILURE() << value << " was written";
        } catch (const WireError& e) {
            EXPECT_EQ(std::string(e.what()), text);
        }
        EXPECT_TRUE(writer.bytes().empty()) << "nothing is written first";
    }
}

// ExportCommandStart nests three records deep (command, request, fields), a stop one.
struct DepthRow {
    std::string name;
    ExportCommand command;
    // The number of nested records that the writer or the reader may enter, given to its
    // constructor.
    std::int32_t budget;
    bool fits;
};

void PrintTo(const DepthRow& row, std::ostream* os) { *os << row.name; }

class WireDepth : public testing::TestWithParam<DepthRow> {};

// The budgets sit on the edge. A start command enters three records, so 3 fits and 2 does not; a
// stop command enters one, so 1 fits and 0 does not.
TEST_P(WireDepth, WriterAndReaderSpendOneUnitPerNestedRecord)
{
    const auto& row = GetParam();
    // Encoded with the default budget, so the reader has the complete message to work on even in
    // rows where the limited writer fails.
    const auto bytes = compactSerialize(row.command);
    // Runs the writer and the reader under one rule: either no exception at all, or a WireError
    // with exactly the depth text.
    const auto expectDepth = [&](const std::function<void()>& run) {
        if (row.fits) {
            EXPECT_NO_THROW(run());
            return;
        }
        try {
            run();
            ADD_FAILURE() << "fitted";
        } catch (const WireError& e) {
            EXPECT_EQ(std::string(e.what()), "exceeded maximum container depth");
        }
    };
    expectDepth([&] {
        CompactSerializer writer(row.budget);
        row.command.serialize(writer);
    });
    expectDepth([&] {
        CompactDeserializer reader(bytes, row.budget);
        EXPECT_EQ(ExportCommand::deserialize(reader), row.command);
    });
}

INSTANTIATE_TEST_SUITE_P(Budgets, WireDepth,
                         testing::Values(DepthRow{"start_in_three", ExportCommandStart{}, 3, true},
                                         DepthRow{"start_in_two", ExportCommandStart{}, 2, false},
                                         DepthRow{"stop_in_one", ExportCommandStop{}, 1, true},
                                         DepthRow{"stop_in_none", ExportCommandStop{}, 0, false}),
                         rowName<DepthRow>);

TEST(WireUint64, ToIntSaturatesAndTheTextIsDecimal)
{
    // Values up to this one convert unchanged. One more no longer fits a signed 64-bit integer and
    // has to stay at the maximum; a plain cast would turn it into the smallest negative number.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(Uint64{0}.toInt(), 0);
    EXPECT_EQ(Uint64{static_cast<std::uint64_t>(kMax)}.toInt(), kMax);
    EXPECT_EQ(Uint64{static_cast<std::uint64_t>(kMax) + 1}.toInt(), kMax);
    EXPECT_EQ(Uint64{std::numeric_limits<std::uint64_t>::max()}.toInt(), kMax);
    // The text is not subject to that limit: the largest value prints in full where toInt has
    // saturated.
    EXPECT_EQ(Uint64{std::numeric_limits<std::uint64_t>::max()}.toString(), "18446744073709551615");
}

TEST(WireMessages, EqualityFollowsTheFields)
{
    EXPECT_EQ(SyncCommand(SyncCommandStop{}), SyncCommand(SyncCommandStop{}));
    const ExportRequest other{.format = ExportFormat::xlsx, .dbPath = "db", .targetIds = {"t1"}};
    // Starts as a copy and then gains a second target, so the list alone makes the two commands
    // differ.
    ExportRequest same = other;
    EXPECT_EQ(ExportCommand(ExportCommandStart{other}), ExportCommand(ExportCommandStart{same}));
    same.targetIds.push_back("t2");
    EXPECT_NE(ExportCommand(ExportCommandStart{other}), ExportCommand(ExportCommandStart{same}));
    EXPECT_NE(ExportCommand(ExportCommandStart{other}), ExportCommand(ExportCommandStop{}));

    // Numbers compare by value: NaN differs from itself, minus zero equals zero.
    const SyncProgress notANumber{.percent = std::nan("")};
    EXPECT_NE(notANumber, notANumber);
    EXPECT_EQ(SyncProgress{.percent = -0.0}, SyncProgress{.percent = 0.0});
}

TEST(WireMessages, TextFormsAreTheTypeNames)
{
    // A command gives the name of the alternative it holds, not that of the command type, and an
    // enumerator is preceded by its type and a dot. Field values do not appear, as the
    // default-built messages here have the plain type name as their whole text.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {ExportCommand(ExportCommandStart{}).toString(), "ExportCommandStart"},
        {ExportCommand(ExportCommandStop{}).toString(), "ExportCommandStop"},
        {ExportRequest{}.toString(), "ExportRequest"},
        {ExportFields{}.toString(), "ExportFields"},
        {ExportProgress{}.toString(), "ExportProgress"},
        {SyncCommand(SyncCommandStart{}).toString(), "SyncCommandStart"},
        {SyncCommand(SyncCommandStop{}).toString(), "SyncCommandStop"},
        {SyncRequest{}.toString(), "SyncRequest"},
        {SyncProgress{}.toString(), "SyncProgress"},
        {DisplacementRecord{}.toString(), "DisplacementRecord"},
        {DisplacementRecordModel{}.toString(), "DisplacementRecordModel"},
        {toString(ExportFormat::xlsx), "ExportFormat.xlsx"},
        {toString(ExportState::finished), "ExportState.finished"},
        {toString(SyncState::failed), "SyncState.failed"},
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(text, expected);
}

}  // namespace
