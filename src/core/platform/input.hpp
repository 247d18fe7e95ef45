#pragma once

#include <cstdint>
#include <optional>

#include "base/os_result.hpp"

namespace vornic {

// An opaque native window handle.
using WindowHandle = uint64_t;

// Foreground window and synthesised keyboard input.
class Input {
public:
    virtual ~Input() = default;
    // The window in front; none when the system names none.
    virtual std::optional<WindowHandle> foreground_window() = 0;
    // True when the window was brought to the front.
    virtual bool set_foreground(WindowHandle window) = 0;
    // Presses and releases the paste chord (Control+V). Control is released even when the key fails.
    virtual OsStatus send_paste_chord() = 0;
};

}  // namespace vornic
