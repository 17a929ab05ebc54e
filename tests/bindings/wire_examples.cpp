/*
 * Supplies the wire examples that the codec and bridge tests share: messages with their exact
 * bytes, and malformed inputs with the error text each must produce. Small builders make the
 * larger messages, and hex turns the spaced notation into bytes. Both tables are built on first
 * use and then kept for the whole run, so the references handed out stay valid. The bytes are
 * written out by hand and not produced by the codec, so a change of layout shows up as a failing
 * example.
 */
#include "wire_examples.h"

#include <stdexcept>
#include <type_traits>

namespace wire {
namespace {

using namespace bindings;

// These tie the numbers of MessageKind to the positions in the Message variant. Reordering either
// one so that these two types move stops the build.
static_assert(std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(MessageKind::exportProgress), Message>,
                             ExportProgress>);
static_assert(std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(MessageKind::displacementRecord),
                                                        Message>,
                             DisplacementRecord>);

// Covers set text fields and an absent time range. The five field flags follow each other as 01 01
// 00 00 00, with deltaX and deltaY in front, and each unset end of the range is a single 00.
ExportRequest xlsxRequest()
{
    ExportRequest request;
    request.format = ExportFormat::xlsx;
    request.fields = {.deltaX = true, .deltaY = true};
    request.dbPath = "db";
    request.outputPath = "o";
    request.targetIds = {"t"};
    return request;
}

// Covers the opposite case: the format stays at its default, which encodes as 0, and both texts
// and the target list are empty, so each is eight zero bytes.
ExportRequest csvRequestWithRange()
{
    ExportRequest request;
    request.fields = {.x = true, .y = true, .r = true};
    request.startTime = 1;
    // Chosen to show the byte order: 256 is 00 01 followed by six zeros, after the 01 that marks
    // the value as present.
    request.endTime = 256;
    return request;
}

SyncRequest syncRequest()
{
    SyncRequest request;
    request.baseUrl = "http://127.0.0.1:9999";
    request.dbPath = "db";
    request.targetIds = {"a", "b"};
    // Negative, so the eight bytes are all FF. The end time stays unset and ends the message with
    // one 00.
    request.startTime = -1;
    return request;
}

// One row with values in its fields and one left at its defaults apart from inserted. A decoder
// that lost its place in the first row would read the second one wrongly.
DisplacementRecord twoRows()
{
    // The fractions 0.5 and -0.25 are exact in binary, so they can be compared for equality. With
    // a text of one byte, this row takes 59 bytes.
    DisplacementRecordModel first{.targetId = "t",
                                  .ts = 1700000000000,
                                  .sigmaX = 0.5,
                                  .sigmaY = -0.25,
                                  .x = 1.0,
                                  .y = 2.0,
                                  .r = 0.0,
                                  .filtered = true,
                                  .inserted = false};
    // An empty targetId makes this the shortest possible row, 58 bytes: zeros up to the final 01
    // for inserted.
    DisplacementRecordModel second;
    second.inserted = true;
    return {.records = {first, second}};
}

// An ExportProgress of state finished, 0 and 0, up to its optional error.
constexpr std::string_view kProgressHead = "03 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00";

// Lets a failure example state only the bytes that follow a common beginning. Each part must have
// an even number of digits by itself, as hex is applied to them separately.
Bytes joined(std::string_view head, std::string_view tail)
{
    Bytes bytes = hex(head);
    const Bytes rest = hex(tail);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

}  // namespace

std::string decoderName(MessageKind kind)
{
    // Indexed by the number of the kind, so the order must follow MessageKind, and a new kind
    // needs its name here; the lookup does no range check.
    static const char* const kNames[] = {"export_command", "sync_command", "export_progress", "sync_progress",
                                         "displacement_record"};
    return kNames[static_cast<std::size_t>(kind)];
}

// Separators are skipped wherever they stand, so grouping is free: "01 | 00" and "0100" give the
// same two bytes. Empty text gives no bytes.
Bytes hex(std::string_view text)
{
    Bytes bytes;
    std::string pair;
    for (const char c : text) {
        if (c == ' ' || c == '|')
            continue;
        pair.push_back(c);
        if (pair.size() == 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
            pair.clear();
        }
    }
    // A digit left without a partner means a typing slip in an example, and throwing keeps it from
    // becoming a shorter message that goes unnoticed.
    if (!pair.empty())
        throw std::invalid_argument("odd number of hex digits");
    return bytes;
}

const std::vector<ByteExample>& byteExamples()
{
    // Order within a message is the order of its fields, and the bars only group them. In
    // sync_start, for instance, the variant index comes first, then the text length 15 in hex,
    // which is 21, then the 21 characters. The Chinese character in sync_progress_target_in_utf8
    // shows that lengths count bytes: two characters, but a length of 4.
    static const std::vector<ByteExample> examples = {
        {"export_stop", ExportCommand(ExportCommandStop{}), hex("01 00 00 00")},
        {"sync_stop", SyncCommand(SyncCommandStop{}), hex("01 00 00 00")},
        {"export_start_xlsx_without_range", ExportCommand(ExportCommandStart{xlsxRequest()}),
         hex("00 00 00 00 | 01 00 00 00 | 01 01 00 00 00 | 02 00 00 00 00 00 00 00 64 62 | 01 00 00 00 00 00 00 00 6F"
             " | 01 00 00 00 00 00 00 00 | 01 00 00 00 00 00 00 00 74 | 00 | 00")},
        {"export_start_csv_with_range", ExportCommand(ExportCommandStart{csvRequestWithRange()}),
         hex("00 00 00 00 | 00 00 00 00 | 00 00 01 01 01 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00"
             " | 00 00 00 00 00 00 00 00 | 01 01 00 00 00 00 00 00 00 | 01 00 01 00 00 00 00 00 00")},
        {"sync_start", SyncCommand(SyncCommandStart{syncRequest()}),
         hex("00 00 00 00 | 15 00 00 00 00 00 00 00 68 74 74 70 3A 2F 2F 31 32 37 2E 30 2E 30 2E 31 3A 39 39 39 39"
             " | 02 00 00 00 00 00 00 00 64 62 | 02 00 00 00 00 00 00 00 | 01 00 00 00 00 00 00 00 61"
             " | 01 00 00 00 00 00 00 00 62 | 01 FF FF FF FF FF FF FF FF | 00")},
        {"export_progress_finished", ExportProgress{ExportState::finished, 200, 50, std::nullopt},
         hex("03 00 00 00 | C8 00 00 00 00 00 00 00 | 32 00 00 00 00 00 00 00 | 00")},
        {"export_progress_failed", ExportProgress{ExportState::failed, 0, 0, "disk full"},
         hex("02 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00"
             " | 01 09 00 00 00 00 00 00 00 64 69 73 6B 20 66 75 6C 6C")},
        {"sync_progress_running", SyncProgress{SyncState::running, 0, 0, 37.5, std::nullopt, std::nullopt},
         hex("00 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 C0 42 40 | 00 | 00")},
        {"sync_progress_target_in_utf8", SyncProgress{SyncState::running, 1, 2, 100.0, "靶1", std::nullopt},
         hex("00 00 00 00 | 01 00 00 00 00 00 00 00 | 02 00 00 00 00 00 00 00 | 00 00 00 00 00 00 59 40"
             " | 01 04 00 00 00 00 00 00 00 E9 9D B6 31 | 00")},
        {"displacement_record_empty", DisplacementRecord{}, hex("00 00 00 00 00 00 00 00")},
        {"displacement_record_two_rows", twoRows(),
         hex("02 00 00 00 00 00 00 00"
             " | 01 00 00 00 00 00 00 00 74 | 00 68 E5 CF 8B 01 00 00 | 00 00 00 00 00 00 E0 3F"
             " | 00 00 00 00 00 00 D0 BF | 00 00 00 00 00 00 F0 3F | 00 00 00 00 00 00 00 40"
             " | 00 00 00 00 00 00 00 00 | 01 | 00"
             " | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00"
             " | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00"
             " | 00 00 00 00 00 00 00 00 | 00 | 01")},
    };
    return examples;
}

// Returns a reference into the static table, which callers may keep. An unknown name throws, so a
// misspelt one fails the test at once.
const ByteExample& byteExample(std::string_view name)
{
    for (const auto& example : byteExamples()) {
        if (example.name == name)
            return example;
    }
    throw std::invalid_argument("no byte example " + std::string(name));
}

const std::vector<FailureExample>& failureExamples()
{
    // The common head of these rows is 20 bytes long, which gives the offsets in the texts: the
    // optional's flag is due at 20, and after the flag and an eight-byte length the text would
    // start at 29. A length of 4294967296 still passes the limit and fails for want of input; one
    // more is refused by the limit itself.
    constexpr auto exportProgress = MessageKind::exportProgress;
    constexpr auto syncProgress = MessageKind::syncProgress;
    // A row count is checked against the input before any row is read, at 58 bytes a row: two rows
    // want 116, though 58 are there. For the huge count the product does not fit 64 bits and stays
    // at the largest value, 18446744073709551615; wrapped around, it would be a different number.
    constexpr auto rows = MessageKind::displacementRecord;
    constexpr auto exportCommand = MessageKind::exportCommand;
    // Targets are checked in the same way at 8 bytes each, the length of an empty text. The count
    // sent is 1099511627776, so 8796093022208 bytes are wanted, at offset 28 after the variant
    // index, two empty texts and the count.
    constexpr auto syncCommand = MessageKind::syncCommand;
    static const std::vector<FailureExample> examples = {
        {"bool_byte_two", exportProgress, joined(kProgressHead, "02"),
         "Invalid boolean: expected 0 or 1, but got 2", false},
        {"export_state_four", exportProgress,
         hex("04 00 00 00 | C8 00 00 00 00 00 00 00 | 32 00 00 00 00 00 00 00 | 00"),
         "Unknown variant index for ExportState: 4", false},
        {"sync_state_seven", syncProgress,
         hex("07 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 C0 42 40 | 00 | 00"),
         "Unknown variant index for SyncState: 7", false},
        {"one_byte_more", exportProgress, joined(kProgressHead, "00 00"), "Some input bytes were not read", false},
        {"one_byte_less", exportProgress, hex(kProgressHead),
         "RangeError: 1 bytes wanted at offset 20 of an input of 20 bytes", true},
        {"null_message", exportProgress, {}, "RangeError: 4 bytes wanted at offset 0 of an input of 0 bytes", true},
        {"length_above_two_to_the_32", exportProgress, joined(kProgressHead, "01 | 01 00 00 00 01 00 00 00"),
         "The length of an array cannot exceed MAXINT", false},
        {"length_all_ones", exportProgress, joined(kProgressHead, "01 | FF FF FF FF FF FF FF FF"),
         "The length of an array cannot exceed MAXINT", false},
        {"length_two_to_the_32_with_nothing_after", exportProgress,
         joined(kProgressHead, "01 | 00 00 00 00 01 00 00 00"),
         "RangeError: 4294967296 bytes wanted at offset 29 of an input of 29 bytes", true},
        {"row_count_beyond_the_input", rows, hex("FF FF FF FF FF FF FF 7F | 00 00"),
         "RangeError: 18446744073709551615 bytes wanted at offset 8 of an input of 10 bytes", true},
        {"row_count_one_more_than_sent", rows,
         hex("02 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00"
             " | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00"
             " | 00 | 00"),
         "RangeError: 116 bytes wanted at offset 8 of an input of 66 bytes", true},
        {"export_command_variant_two", exportCommand, hex("02 00 00 00"), "Unknown variant index for ExportCommand: 2",
         false},
        {"sync_command_variant_five", syncCommand, hex("05 00 00 00"), "Unknown variant index for SyncCommand: 5",
         false},
        {"export_format_two", exportCommand, hex("00 00 00 00 | 02 00 00 00"),
         "Unknown variant index for ExportFormat: 2", false},
        {"target_count_beyond_the_input", syncCommand,
         hex("00 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 01 00 00 | 00 | 00"),
         "RangeError: 8796093022208 bytes wanted at offset 28 of an input of 30 bytes", true},
    };
    return examples;
}

}  // namespace wire
