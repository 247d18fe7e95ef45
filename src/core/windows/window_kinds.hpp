#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "ports/shell.hpp"

namespace vornic {

// How the shell builds a window of each kind. Sizes are logical pixels, which the shell scales by
// the monitor's scale factor. Every window starts hidden and is shown by its page's window_ready.
struct WindowStyle {
    std::string_view label;
    std::string_view page;
    std::string_view title;
    // None for the overlay, which is sized to the captured monitor after creation.
    std::optional<std::pair<int, int>> size;
    std::optional<std::pair<int, int>> min_size;
    bool centred = false;
    bool decorations = false;
    bool resizable = false;
    bool always_on_top = false;
    bool in_taskbar = false;
    bool shadow = false;
};

const WindowStyle& window_style(WindowKind kind);

// The popup's size in logical pixels; placement scales it to the monitor it opens on.
inline constexpr std::pair<int, int> kPopupLogicalSize{380, 480};

}  // namespace vornic
