/*
 * Turns the chosen fields into two parallel lists, titles and value positions: with only ΔY and R
 * chosen, titles() is Target ID, Time, ΔY, R and valueIndexes() is 1, 4.
 */
#include "export_columns.h"

namespace wydata {

ExportColumns::ExportColumns(const bindings::ExportFields& fields)
{
    _titles = {"Target ID", "Time"};
    const std::array<std::pair<bool, const char*>, 5> chosen{{
        {fields.deltaX, "\xCE\x94X"},
        {fields.deltaY, "\xCE\x94Y"},
        {fields.x, "X"},
        {fields.y, "Y"},
        {fields.r, "R"},
    }};
    for (int i = 0; i < static_cast<int>(chosen.size()); ++i) {
        if (!chosen[i].first)
            continue;
        _titles.emplace_back(chosen[i].second);
        _valueIndexes.push_back(i);
    }
}

}  // namespace wydata
