#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/app_error.hpp"
#include "image/image.hpp"

// Device-independent bitmaps as the clipboard carries them (CF_DIB, CF_DIBV5, and on X11 image/bmp).
// All byte counts and offsets in the data are treated as untrusted: a header that does not fit the
// data gives an error text, never a read outside the span.
namespace vornic {

// An image decoded from clipboard data, or why it could not be.
using ImageDecode = std::expected<RgbaImage, std::string>;

// A packed DIB: a bitmap header (12, 40, 52, 56, 108 or 124 bytes), the masks that follow a 40-byte
// header with bit fields, the colour table, then the pixel rows. Bottom-up and top-down rows, 1, 4, 8,
// 16, 24 and 32 bits per pixel, BI_RGB and bit fields with any contiguous masks. A 32-bit BI_RGB DIB
// whose header carries the alpha mask 0xFF000000 keeps its alpha (as bit fields, with the usual BGR
// masks when its colour masks are 0); other BI_RGB pixels are opaque. The result is top row first.
// A DIB whose header asks for more than max_rgba_bytes of RGBA pixels is refused before any is decoded.
ImageDecode decode_dib(std::span<const uint8_t> data, uint64_t max_rgba_bytes = UINT64_MAX);

// CF_DIBV5 data: like decode_dib, but data shorter than a BITMAPV5HEADER is refused with the
// clipboard's own text.
ImageDecode decode_dibv5(std::span<const uint8_t> data, uint64_t max_rgba_bytes = UINT64_MAX);

// A BMP file: the 14-byte file header ("BM", pixel offset at byte 10) followed by a packed DIB.
ImageDecode decode_bmp(std::span<const uint8_t> data, uint64_t max_rgba_bytes = UINT64_MAX);

// The RGBA bytes (width x height x 4) that a packed DIB's or a BMP file's header asks for, or none
// when the header is not one the decoders read.
std::optional<uint64_t> dib_rgba_bytes(std::span<const uint8_t> data);
std::optional<uint64_t> bmp_rgba_bytes(std::span<const uint8_t> data);

inline constexpr uint32_t kBitmapV5HeaderSize = 124;

// CF_DIBV5 bytes of an image: a 124-byte BITMAPV5HEADER (32 bits, BI_BITFIELDS with BGRA masks,
// sRGB, LCS_GM_IMAGES) followed by the pixels as BGRA, bottom row first. An image whose pixel buffer
// does not match its size, or that is empty or too large for the header's fields, is refused with
// the clipboard's conversion error.
Result<std::vector<uint8_t>> encode_dibv5(const RgbaImage& image);

}  // namespace vornic
