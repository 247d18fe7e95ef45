#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "scheme/response_body.hpp"

#include "image/image.hpp"

namespace vornic {

inline constexpr size_t kBmpHeaderSize = 54;

// The frame as an uncompressed 32-bit BMP: a 54-byte header with a negative height (top row first),
// then blue, green, red and 255 for each pixel, so the image is always opaque. One pass over the
// pixels. None when the image's pixel buffer does not match its size or the file would not fit the
// format's 32-bit size fields. The body's memory comes from `allocator`.
std::optional<ResponseBody> encode_frame_bmp(const RgbaImage& frame, BodyAllocator<uint8_t> allocator = {});

}  // namespace vornic
