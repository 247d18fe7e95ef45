#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/os_result.hpp"
#include "ports/paste_chord.hpp"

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
    // The names the window's program gives its class (on X11 the WM_CLASS instance and class); empty
    // where the system has none or the window is gone.
    virtual std::vector<std::string> window_class(WindowHandle window) = 0;
    // Presses and releases the paste chord. The modifiers are released even when the key fails.
    virtual OsStatus send_paste_chord(PasteChord chord) = 0;
};

}  // namespace vornic
