#pragma once

#include <cstdint>
#include <vector>

#include "base/app_error.hpp"
#include "image/image.hpp"
#include "image/png.hpp"

namespace vornic {

// The thumbnail of a clip's image as a PNG: the longest side at most 256 pixels, area averaged.
// The pixel buffer must hold width * height * 4 bytes. Internal when encoding fails.
Result<std::vector<uint8_t>> clip_thumbnail_png(const RgbaImage& image, PngEncoding encoding = PngEncoding::Fast);

}  // namespace vornic
