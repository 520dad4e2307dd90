#pragma once
// Whole-number helpers for the planning calculations. The calculations never fail, so every
// conversion from a real and every sum of stored numbers is checked instead of overflowing.

#include <QtGlobal>

#include <optional>

namespace kestrune::planning_numbers {

// a + b and a - b, held at the qint64 limits instead of overflowing.
qint64 saturatingAdd(qint64 a, qint64 b);
qint64 saturatingSubtract(qint64 a, qint64 b);

// The smallest whole number not below `value`; no number when `value` is not finite or the result
// does not fit a qint64.
std::optional<qint64> ceilToWhole(double value);

// `fraction` x 100 to the nearest whole number, halves away from zero, taken on the decimal
// number that `fraction` is written as (0.285 is 28.5 per cent and gives 29, although the binary
// double just below 0.285 times 100 is 28.4999...). NaN gives 0; results beyond the qint64 range are
// held at its limits.
qint64 percentRoundedHalfAway(double fraction);

}  // namespace kestrune::planning_numbers
