#pragma once

// The lowest and highest value of a few columns in each run of kRows rows of a long
// result, and where they lie, made on the store's worker beside the rows. A chart
// that reduces a million rows to its pixel columns takes a block that lies inside
// one column whole, instead of reading its rows. Ties keep the row with the highest
// index: the oldest, for rows newest first. A block with a NaN in any of its columns
// is not plain and is read row by row (a NaN breaks the line there).

#include <QtGlobal>

#include <cmath>
#include <vector>

namespace client {

struct RowBlocks {
    static constexpr qsizetype kRows = 64;
    // Results shorter than this gain nothing from blocks.
    static constexpr qsizetype kWorthFrom = 16 * kRows;

    struct Extremes {
        double low;
        double high;
        qsizetype lowAt;  // row indices
        qsizetype highAt;
    };

    qsizetype columns = 0;
    qsizetype rows = 0;              // of the result the blocks were made for
    std::vector<Extremes> extremes;  // block b, column c at b × columns + c; whole blocks only
    std::vector<char> plain;         // per block

    [[nodiscard]] qsizetype blockCount() const { return static_cast<qsizetype>(plain.size()); }
    [[nodiscard]] const Extremes& at(qsizetype block, qsizetype column) const
    {
        return extremes[static_cast<std::size_t>(block * columns + column)];
    }

    // `valueOf(row, column)` for `rows` rows of `columns` columns.
    template <class ValueOf>
    [[nodiscard]] static RowBlocks make(qsizetype rows, qsizetype columns, const ValueOf& valueOf)
    {
        RowBlocks out;
        out.columns = columns;
        out.rows = rows;
        const qsizetype blocks = rows / kRows;
        out.extremes.resize(static_cast<std::size_t>(blocks * columns));
        out.plain.assign(static_cast<std::size_t>(blocks), 1);
        for (qsizetype b = 0; b < blocks; ++b) {
            for (qsizetype c = 0; c < columns; ++c) {
                Extremes e{INFINITY, -INFINITY, -1, -1};
                // Oldest first, so a tie keeps the oldest row.
                for (qsizetype i = b * kRows + kRows - 1; i >= b * kRows; --i) {
                    const double v = valueOf(i, c);
                    if (std::isnan(v)) {
                        out.plain[static_cast<std::size_t>(b)] = 0;
                        break;
                    }
                    if (e.lowAt < 0 || v < e.low) {
                        e.low = v;
                        e.lowAt = i;
                    }
                    if (e.highAt < 0 || v > e.high) {
                        e.high = v;
                        e.highAt = i;
                    }
                }
                out.extremes[static_cast<std::size_t>(b * columns + c)] = e;
            }
        }
        return out;
    }
};

}  // namespace client
