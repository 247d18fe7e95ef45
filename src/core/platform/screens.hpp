#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "util/image.hpp"

namespace vornic {

// Physical pixels in the virtual-desktop coordinate space.
struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Monitor {
    Rect rect;
    Rect work_area;
    std::optional<double> scale_factor;  // absent when the system cannot tell
};

class Screens {
public:
    virtual ~Screens() = default;
    virtual std::optional<Point> pointer_position() = 0;
    // The monitor that contains the point; none when the point is on no monitor.
    virtual std::optional<Monitor> monitor_at(Point p) = 0;
    // The primary monitor; none when the system cannot tell.
    virtual std::optional<Monitor> primary_monitor() = 0;
};

class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;
    // The pixels of a rectangle of the desktop; an error text on failure.
    virtual std::expected<RgbaImage, std::string> grab(const Rect& rect) = 0;
};

}  // namespace vornic
