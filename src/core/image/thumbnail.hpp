#pragma once

#include <cstdint>
#include <span>

#include "image/image.hpp"

namespace vornic {

struct ImageSize {
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// The size of a clip's thumbnail: scale = min(256 / max(width, height), 1) in 32-bit floating point,
// each side multiplied by it and truncated, then raised to 1 if 0. The longer side becomes at most 256,
// smaller images keep their size and no side is ever 0 (1366 x 768 gives 256 x 143).
ImageSize thumbnail_size(uint32_t width, uint32_t height);

// Scales 8-bit RGBA down by area averaging: every output pixel is the average of the source area it
// covers, partly covered source pixels counting by their covered fraction. Works row by row without
// copying the source. The buffer must hold width * height * 4 bytes; a source with a side of 0 gives
// transparent black.
RgbaImage area_average_resize(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, ImageSize out);

}  // namespace vornic
