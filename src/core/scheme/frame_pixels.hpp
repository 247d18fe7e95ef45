#pragma once

#include <optional>

#include "scheme/response_body.hpp"

#include "image/image.hpp"

namespace vornic {

// The frame as the page's ImageData takes it: width × height pixels of red, green, blue and 255, top
// row first, nothing before or after them (the page knows the size from the frame's info). The page
// wraps the bytes as they arrive, with no image to decode. None when the image's pixel buffer does not
// match its size. The body's memory comes from `allocator`.
std::optional<ResponseBody> encode_frame_pixels(const RgbaImage& frame, BodyAllocator<uint8_t> allocator = {});

}  // namespace vornic
