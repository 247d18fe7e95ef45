#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vornic {

// An opaque native window handle.
using WindowHandle = uint64_t;

// Foreground window and synthesised keyboard input.
class Input {
public:
    virtual ~Input() = default;
    virtual std::optional<WindowHandle> foreground_window() = 0;
    // True when the window was brought to the front.
    virtual bool set_foreground(WindowHandle window) = 0;
    // Presses and releases the paste chord (Control+V). Control is released even when the key fails.
    // An error text on failure.
    virtual std::optional<std::string> send_paste_chord() = 0;
};

}  // namespace vornic
