#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/app_error.hpp"
#include "clipboard/dib.hpp"
#include "image/image.hpp"

// The "PNG" clipboard format (image/png on X11).
namespace vornic {

// Clipboard PNG data of any colour type and depth as 8-bit RGBA, top row first, or why it could not be.
// A header that asks for more than max_rgba_bytes of pixels is refused before anything is inflated.
ImageDecode decode_clipboard_png(std::span<const uint8_t> data, uint64_t max_rgba_bytes = UINT64_MAX);

// The "PNG" format of an image: 8-bit RGBA with the codec's default compression level and filter
// choice. An image that cannot be encoded is refused with the clipboard's conversion error.
Result<std::vector<uint8_t>> encode_clipboard_png(const RgbaImage& image);

}  // namespace vornic
