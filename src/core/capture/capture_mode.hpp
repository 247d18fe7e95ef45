#pragma once

#include <cstdint>
#include <string_view>

namespace vornic {

// What the overlay lets the user take: a dragged region or the whole monitor. Only the overlay page
// acts on it; the core carries it from the start of a capture to the page's frame info.
enum class CaptureMode : uint8_t { Region, Fullscreen };

// The form the overlay page reads: "region" or "fullscreen".
constexpr std::string_view capture_mode_name(CaptureMode mode) {
    switch (mode) {
        case CaptureMode::Region: return "region";
        case CaptureMode::Fullscreen: return "fullscreen";
    }
    return "region";
}

}  // namespace vornic
