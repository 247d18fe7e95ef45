#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "capture/capture_mode.hpp"
#include "image/image.hpp"
#include "text/json.hpp"

namespace vornic {

// The one screenshot in progress: the frozen image of one monitor and where that monitor is.
struct CaptureSession {
    std::string id;  // random UUID v4, lowercase hyphenated, 36 characters
    CaptureMode mode = CaptureMode::Region;
    // Shared, never copied: the frame route and the session hold the same pixels, which are freed when
    // the last holder lets go.
    std::shared_ptr<const RgbaImage> frame;
    double scale_factor = 1.0;
    int32_t x = 0;  // the monitor's top-left corner in physical pixels of the virtual screen
    int32_t y = 0;
    uint32_t width = 0;  // the frame's size, which is the monitor's full physical size
    uint32_t height = 0;
    // A screenshot opened again from its clip (capture/edit_again.hpp): the clip, where its picture lies
    // in the frame, its annotations' document and why it opens plain; null for a fresh capture.
    Json edit;
};

}  // namespace vornic
