#pragma once

// The columns of an export file: "Target ID", "Time", then the chosen values in the
// fixed order ΔX, ΔY, X, Y, R. ΔX and ΔY are the displacement the charts show
// (sigma_x, sigma_y); X, Y and R the measured values.

#include "native_bridge/signals/export_fields.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace wydata {

// One row as it is read: the values in the order sigma_x, sigma_y, x, y, r.
struct DisplacementValues {
    std::int64_t ts = 0;
    std::array<double, 5> values{};
};

// A row with its target, by its place in the export's target list.
struct ReadRow {
    std::uint32_t target = 0;
    DisplacementValues values;
};

class ExportColumns {
public:
    explicit ExportColumns(const bindings::ExportFields& fields);

    // Every title, the two fixed ones first.
    [[nodiscard]] const std::vector<std::string>& titles() const { return _titles; }

    // Positions in DisplacementValues::values of the chosen columns, in file order.
    [[nodiscard]] const std::vector<int>& valueIndexes() const { return _valueIndexes; }

private:
    std::vector<std::string> _titles;
    std::vector<int> _valueIndexes;
};

}  // namespace wydata
