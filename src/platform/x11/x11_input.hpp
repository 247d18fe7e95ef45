#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "ports/input.hpp"
#include "xcb_support.hpp"

namespace vornic::x11 {

// The active window as the window manager names it (_NET_ACTIVE_WINDOW, else the input focus), activation
// through the window manager, and the paste chord through XTEST. One connection of its own; calls are
// serialised.
class X11Input : public Input {
public:
    // An empty display name means the DISPLAY variable.
    explicit X11Input(std::string display = {});

    std::optional<WindowHandle> foreground_window() override;
    bool set_foreground(WindowHandle window) override;
    // WM_CLASS of the window, or of the nearest ancestor that has one.
    std::vector<std::string> window_class(WindowHandle window) override;
    OsStatus send_paste_chord(PasteChord chord) override;

private:
    std::mutex mutex_;
    x11::LazyConnection conn_;
};

}  // namespace vornic::x11
