#pragma once

// What an export writes: the rows of the listed targets in the time range, read
// from the instrument's database folder, into one file.

#include "native_bridge/signals/export_fields.h"
#include "native_bridge/signals/export_format.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bindings {

struct ExportRequest {
    ExportFormat format = ExportFormat::csv;
    ExportFields fields;
    std::string dbPath;
    std::string outputPath;
    std::vector<std::string> targetIds;
    std::optional<std::int64_t> startTime;  // ms since the epoch; none: no lower bound
    std::optional<std::int64_t> endTime;    // none: no upper bound

    void serialize(BinarySerializer& writer) const;
    static ExportRequest deserialize(BinaryDeserializer& reader);
    [[nodiscard]] std::string toString() const { return "ExportRequest"; }

    bool operator==(const ExportRequest&) const = default;
};

}  // namespace bindings
