#pragma once

#include <windows.h>

#include "ports/screens.hpp"

namespace vornic {

// Monitors (MonitorFromPoint, GetMonitorInfoW, GetDpiForMonitor) and the pointer, in physical pixels
// whatever DPI awareness the rest of the process runs with.
class WinScreens : public Screens {
public:
    OsResult<Point> pointer_position() override;
    std::optional<Monitor> monitor_at(Point p) override;
    std::optional<Monitor> primary_monitor() override;
};

// The desktop's pixels (BitBlt from the screen's device context into a 32-bit top-down bitmap), as RGBA.
class WinScreenGrabber : public ScreenGrabber {
public:
    using ScreenGrabber::grab;
    OsResult<RgbaImage> grab(const Rect& rect, std::vector<uint8_t> buffer) override;
};

// Makes the calling thread per-monitor DPI aware while it lives, so that coordinates are physical pixels.
class PhysicalPixelsScope {
public:
    PhysicalPixelsScope();
    ~PhysicalPixelsScope();
    PhysicalPixelsScope(const PhysicalPixelsScope&) = delete;
    PhysicalPixelsScope& operator=(const PhysicalPixelsScope&) = delete;

private:
    DPI_AWARENESS_CONTEXT previous_ = nullptr;
};

}  // namespace vornic
