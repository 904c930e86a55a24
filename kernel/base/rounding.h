#pragma once
#include <cmath>
#include <cstdint>

namespace vantrel {

// Whole-number rounding of the program: to the nearest, halves to the even neighbour.
inline std::int64_t round_half_even(double v) {
    return static_cast<std::int64_t>(std::nearbyint(v));
}

// The "%d" of a real: towards zero.
inline std::int64_t trunc_int(double v) { return static_cast<std::int64_t>(std::trunc(v)); }

} // namespace vantrel
