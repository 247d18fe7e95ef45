/*
 * Reports the pointer and the monitors and copies a screen rectangle into an RGBA image. The
 * public calls switch the thread to per-monitor DPI awareness before they ask the system for
 * anything, so coordinates are physical pixels and a point from one call can be given to another;
 * a scope object puts the earlier awareness back on return. Monitor lookups return none when there
 * is nothing to describe, while the pointer and the grab return an error text.
 */
#include "win_screens.hpp"

#include <shellscalingapi.h>

#include "win_text.hpp"

namespace vornic {

namespace {

// The right and bottom of a RECT lie just outside it, so -1920, 0, 0, 1080 becomes x -1920, y 0,
// width 1920, height 1080.
Rect to_rect(const RECT& r) { return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

std::optional<Monitor> describe(HMONITOR handle) {
    if (!handle) return std::nullopt;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(handle, &info)) return std::nullopt;
    Monitor monitor{to_rect(info.rcMonitor), to_rect(info.rcWork), std::nullopt};
    UINT dpi_x = 0;
    UINT dpi_y = 0;
    // 96 dpi is scale 1, so 144 gives 1.5; when the query fails the factor stays empty.
    if (SUCCEEDED(GetDpiForMonitor(handle, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) && dpi_x > 0)
        monitor.scale_factor = double(dpi_x) / 96.0;
    return monitor;
}

}  // namespace

PhysicalPixelsScope::PhysicalPixelsScope()
    : previous_(SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {
    // Systems before Windows 10 1703 know only the first per-monitor awareness.
    if (!previous_) previous_ = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
}

PhysicalPixelsScope::~PhysicalPixelsScope() {
    if (previous_) SetThreadDpiAwarenessContext(previous_);
}

OsResult<Point> WinScreens::pointer_position() {
    PhysicalPixelsScope physical;
    POINT p;
    if (!GetCursorPos(&p)) return os_error(last_error_text());
    return Point{p.x, p.y};
}

std::optional<Monitor> WinScreens::monitor_at(Point p) {
    PhysicalPixelsScope physical;
    return describe(MonitorFromPoint(POINT{p.x, p.y}, MONITOR_DEFAULTTONULL));
}

std::optional<Monitor> WinScreens::primary_monitor() {
    PhysicalPixelsScope physical;
    return describe(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

OsResult<RgbaImage> WinScreenGrabber::grab(const Rect& rect, std::vector<uint8_t> buffer) {
    if (rect.width <= 0 || rect.height <= 0) return os_error("the rectangle to grab is empty");
    PhysicalPixelsScope physical;
    const RECT area{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    if (!MonitorFromRect(&area, MONITOR_DEFAULTTONULL)) return os_error("the rectangle to grab is on no monitor");

    HDC screen = GetDC(nullptr);
    if (!screen) return os_error("could not get the screen's device context: " + last_error_text());
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = rect.width;
    info.bmiHeader.biHeight = -rect.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = memory ? CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    // Made here while the last error is still that of a failed creation; once a bitmap exists, the
    // outcome of the copy replaces it.
    OsResult<RgbaImage> result = os_error("could not create a bitmap for the grab: " + last_error_text());
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, rect.width, rect.height, screen, rect.x, rect.y, SRCCOPY | CAPTUREBLT)) {
            // GDI may batch its drawing, so the copy has to be finished before the pixels are read
            // straight from memory.
            GdiFlush();
            // Takes over the caller's buffer, so one that is large enough is filled without a new
            // allocation.
            RgbaImage image{uint32_t(rect.width), uint32_t(rect.height), std::move(buffer)};
            image.pixels.resize(size_t(rect.width) * size_t(rect.height) * 4);
            const auto* bgrx = static_cast<const uint8_t*>(bits);
            // Rows of 32-bit pixels have no padding, so one run covers the image. The bytes 10,
            // 20, 30, 0 become 30, 20, 10, 255: blue and red swap, and the unused fourth byte
            // turns into full opacity.
            for (size_t i = 0; i < image.pixels.size(); i += 4) {
                image.pixels[i] = bgrx[i + 2];
                image.pixels[i + 1] = bgrx[i + 1];
                image.pixels[i + 2] = bgrx[i];
                image.pixels[i + 3] = 255;
            }
            result = std::move(image);
        } else {
            result = os_error("could not copy the screen: " + last_error_text());
        }
        // A bitmap must not be deleted while it is still selected into a device context.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return result;
}

}  // namespace vornic
