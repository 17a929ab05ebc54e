#pragma once

// A whole-number value over an animation's 0 to 1, made of steps that share the
// range by weight: each step holds a value or ramps from one value to another,
// rounding the linear value to the nearest whole number, halves away from zero.

#include <vector>

namespace client {

struct IntTweenStep {
    int begin;
    int end;  // equal to begin for a hold
    double weight;
};

class IntTweenSequence {
public:
    // Steps with a weight above 0, at least one.
    explicit IntTweenSequence(std::vector<IntTweenStep> steps);

    [[nodiscard]] int valueAt(double t) const;

private:
    std::vector<IntTweenStep> _steps;
    double _totalWeight = 0;
};

}  // namespace client
