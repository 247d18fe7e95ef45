#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ports/screens.hpp"
#include "xcb_support.hpp"

namespace vornic::x11 {

// Monitors from RandR (1.5 monitors, else the whole screen), work areas from _NET_WORKAREA clipped to each
// monitor, and the scale factor Qt uses on X11: Xft.dpi / 96 from the root window's resources, else 1.
// Its own connection, so no call waits for the UI thread.
class X11Screens : public Screens {
public:
    // An empty display name means the DISPLAY variable.
    explicit X11Screens(std::string display = {});

    OsResult<Point> pointer_position() override;
    std::optional<Monitor> monitor_at(Point p) override;
    std::optional<Monitor> primary_monitor() override;
    // Every monitor in the server's order.
    OsResult<std::vector<Monitor>> monitors();

private:
    struct Layout {
        std::vector<Monitor> monitors;
        size_t primary = 0;
    };
    OsResult<Layout> read_layout();  // under mutex_

    std::mutex mutex_;
    x11::LazyConnection conn_;
};

// The Xft.dpi value of a resource string as xrdb writes it ("Xft.dpi:\t144\n"); none when absent or not a
// positive whole number.
std::optional<int> xft_dpi(std::string_view resources);

}  // namespace vornic::x11
