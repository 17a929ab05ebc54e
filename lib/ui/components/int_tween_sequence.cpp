/*
 * Maps a progress from 0 to 1 to a whole number by finding the step that covers it and
 * interpolating inside that step. The constructor sums the weights once, and valueAt turns each
 * weight into a share of that sum.
 */
#include "ui/components/int_tween_sequence.h"

#include <algorithm>
#include <cmath>

namespace client {

IntTweenSequence::IntTweenSequence(std::vector<IntTweenStep> steps) : _steps(std::move(steps))
{
    for (const IntTweenStep& s : _steps)
        _totalWeight += s.weight;
}

int IntTweenSequence::valueAt(double t) const
{
    if (_steps.empty())
        return 0;
    t = std::clamp(t, 0.0, 1.0);
    double start = 0;
    for (const IntTweenStep& s : _steps) {
        const double end = start + s.weight / _totalWeight;
        // A boundary belongs to the step after it. The last step also takes t = 1 and any
        // remainder left by rounding in the summed shares.
        if (t < end || &s == &_steps.back()) {
            // With weights 1 and 3 the second step covers 0.25 to 1, so t = 0.5 is a third of the
            // way in; a ramp from 0 to 9 then gives 3.
            const double local = std::clamp((t - start) / (end - start), 0.0, 1.0);
            return static_cast<int>(std::lround(s.begin + (s.end - s.begin) * local));
        }
        start = end;
    }
    return _steps.back().end;
}

}  // namespace client
