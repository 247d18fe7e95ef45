#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/os_result.hpp"
#include "image/image.hpp"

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

// Monitors and the pointer. Called while the capture session is locked, so no call may wait for the
// UI thread. The scale factor is the one the shell uses for its windows on that monitor.
class Screens {
public:
    virtual ~Screens() = default;
    // The pointer position; the system's error text when it cannot be read.
    virtual OsResult<Point> pointer_position() = 0;
    // The monitor that contains the point; none when the point is on no monitor.
    virtual std::optional<Monitor> monitor_at(Point p) = 0;
    // The primary monitor; none when the system cannot tell.
    virtual std::optional<Monitor> primary_monitor() = 0;
};

class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;
    // The pixels of a rectangle of the desktop (alpha 255); an error text on failure, including a
    // rectangle that is not on the screen. The pixels are written into `buffer` when it has the right
    // size (its contents are overwritten), so a caller can hand back the memory of an earlier grab.
    virtual OsResult<RgbaImage> grab(const Rect& rect, std::vector<uint8_t> buffer) = 0;
    OsResult<RgbaImage> grab(const Rect& rect) { return grab(rect, {}); }
    // Lets go of memory kept for the next grab (a shared segment the size of a frame); the next grab
    // sets it up again.
    virtual void give_back_memory() {}
};

}  // namespace vornic
