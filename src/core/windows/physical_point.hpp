#pragma once

#include <cstdint>

#include "ports/screens.hpp"

namespace vornic {

// Truncates towards zero and clamps to the 32-bit range; not-a-number becomes 0.
int32_t saturate_to_i32(double v);

// The pointer position the shell reports (floating-point physical pixels) as a monitor query point.
inline Point physical_point(double x, double y) { return Point{saturate_to_i32(x), saturate_to_i32(y)}; }

}  // namespace vornic
