/*
 * Finds the lowest and highest of a run of doubles in one pass and notes whether a NaN was met.
 * Both entry points share one scan, which takes four values a round where SSE2 exists and leaves
 * the rest, or without SSE2 the whole run, to a scalar step. The two paths must treat NaN and
 * infinity alike, because a value's position alone decides which path it takes.
 */
#include "ui/device_home/measurement_tab/value_extremes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace client {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();

// `x < low ? x : low` leaves a NaN x out, as the vector min does.
template <bool finiteOnly>
void scalarStep(double x, double& low, double& high, bool& nan)
{
    // Only a NaN differs from itself. It is noted ahead of the finite filter, so both entry points
    // report it.
    nan |= x != x;
    if (finiteOnly && !(std::abs(x) <= kMax))
        return;
    low = x < low ? x : low;
    high = x > high ? x : high;
}

template <bool finiteOnly>
Extremes scan(const double* v, qsizetype n)
{
    double low = kInf;
    double high = -kInf;
    bool nan = false;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Two registers of two lanes; min/max take the second operand when the first is
    // NaN, so NaN values fall out by themselves. Infinities become NaN first.
    __m128d lowA = _mm_set1_pd(kInf), lowB = lowA;
    __m128d highA = _mm_set1_pd(-kInf), highB = highA;
    __m128d nanAny = _mm_setzero_pd();
    const __m128d signless = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFF'FFFF'FFFF'FFFF));
    const __m128d largest = _mm_set1_pd(kMax);
    const __m128d noNumber = _mm_set1_pd(std::numeric_limits<double>::quiet_NaN());
    // The mask is all ones where |x| <= kMax, so that lane keeps x; for NaN and both infinities it
    // is zero, so the lane becomes NaN and the min/max below skip it.
    const auto finite = [&](__m128d x) {
        const __m128d keep = _mm_cmple_pd(_mm_and_pd(x, signless), largest);
        return _mm_or_pd(_mm_and_pd(keep, x), _mm_andnot_pd(keep, noNumber));
    };
    for (; i + 4 <= n; i += 4) {
        __m128d a = _mm_loadu_pd(v + i);
        __m128d b = _mm_loadu_pd(v + i + 2);
        // Read from the raw values: after `finite` an infinity would count as a NaN too.
        nanAny = _mm_or_pd(nanAny, _mm_or_pd(_mm_cmpunord_pd(a, a), _mm_cmpunord_pd(b, b)));
        if constexpr (finiteOnly) {
            a = finite(a);
            b = finite(b);
        }
        lowA = _mm_min_pd(a, lowA);
        lowB = _mm_min_pd(b, lowB);
        highA = _mm_max_pd(a, highA);
        highB = _mm_max_pd(b, highB);
    }
    alignas(16) double lows[4], highs[4];
    _mm_store_pd(lows, lowA);
    _mm_store_pd(lows + 2, lowB);
    _mm_store_pd(highs, highA);
    _mm_store_pd(highs + 2, highB);
    low = std::min({lows[0], lows[1], lows[2], lows[3]});
    high = std::max({highs[0], highs[1], highs[2], highs[3]});
    nan = _mm_movemask_pd(nanAny) != 0;
#endif
    // With n = 10 the vector loop takes v[0] to v[7] and this one v[8] and v[9].
    for (; i < n; ++i)
        scalarStep<finiteOnly>(v[i], low, high, nan);
    return {low, high, nan};
}

}  // namespace

Extremes valueExtremes(const double* v, qsizetype n)
{
    return scan<false>(v, n);
}

Extremes finiteExtremes(const double* v, qsizetype n)
{
    return scan<true>(v, n);
}

}  // namespace client
