#pragma once

#include <cstdint>

#include "ports/screens.hpp"

namespace vornic {

// The popup's size in physical pixels on a monitor with this scale factor: its logical size
// (kPopupLogicalSize, 380 x 480) scaled and rounded half away from zero.
struct PopupSize {
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const PopupSize&, const PopupSize&) = default;
};
PopupSize popup_physical_size(double scale_factor);

// The popup's top-left corner: 8 pixels right of and below the pointer, pushed left or up so that
// its right and bottom edges stay inside the work area, but never left of or above the work area
// (a popup larger than the work area keeps its top-left corner inside).
Point popup_position(Point pointer, const Rect& work_area, PopupSize size);

}  // namespace vornic
