#pragma once

// The lowest and highest value of a run of doubles, read fast enough for a million-row
// history on every redraw: two values per instruction where the processor allows.

#include <QtGlobal>

namespace client {

struct Extremes {
    double low;   // +inf when no value counts
    double high;  // -inf when no value counts
    bool nan;     // a NaN was among the values
};

// Over v[0..n): NaN values are left out and reported.
[[nodiscard]] Extremes valueExtremes(const double* v, qsizetype n);

// Over v[0..n): NaN and infinite values are left out.
[[nodiscard]] Extremes finiteExtremes(const double* v, qsizetype n);

}  // namespace client
