/*
 * Sizes the popup for a monitor and picks its top-left corner, applying one rule to the horizontal
 * and vertical axes separately. Positions are worked out in 64 bits and clamped on return.
 */
#include "windows/popup_placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "windows/physical_point.hpp"
#include "windows/window_kinds.hpp"

namespace vornic {
namespace {

constexpr int64_t kPointerOffset = 8;

int32_t clamp_i32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Wide arithmetic so that extreme rectangles cannot overflow.
int32_t place_axis(int32_t pointer, int32_t work_start, int32_t work_length, int32_t popup_length) {
    // With a work area of 0 to 1920, a 380 wide popup and the pointer at 1800, this picks 1540
    // over 1808.
    int64_t v = std::min(int64_t(work_start) + work_length - popup_length, int64_t(pointer) + kPointerOffset);
    // Must come after the upper limit: a 380 long popup in a 300 long area gives -80 above, and
    // this brings it back to 0.
    v = std::max(v, int64_t(work_start));
    return clamp_i32(v);
}

}  // namespace

PopupSize popup_physical_size(double scale_factor) {
    // std::round rounds halfway cases away from zero.
    const auto [width, height] = kPopupLogicalSize;
    return PopupSize{saturate_to_i32(std::round(width * scale_factor)),
                     saturate_to_i32(std::round(height * scale_factor))};
}

Point popup_position(Point pointer, const Rect& work_area, PopupSize size) {
    return Point{place_axis(pointer.x, work_area.x, work_area.width, size.width),
                 place_axis(pointer.y, work_area.y, work_area.height, size.height)};
}

}  // namespace vornic
