/*
 * Encodes an RGBA image as a DIB block with a V5 header. The dimensions and the pixel buffer
 * length are checked first, then one zeroed buffer is allocated for header and pixels together.
 * Header fields go to fixed offsets in little-endian order, and the pixel rows follow in reverse
 * order with red and blue exchanged.
 */
#include <limits>

#include "clipboard/clipboard_texts.hpp"
#include "clipboard/dib.hpp"

namespace vornic {
namespace {

constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kLcsSrgb = 0x73524742;  // 'sRGB'
constexpr uint32_t kLcsGmImages = 4;

void put_u16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

Result<std::vector<uint8_t>> encode_dibv5(const RgbaImage& image) {
    const uint64_t w = image.width, h = image.height;
    // Dimensions that pass the int32 check below cannot make this wrap, since (2^31 - 1)^2 * 4 is
    // still less than 2^64.
    const uint64_t size = w * h * 4;
    constexpr uint64_t int32_max = std::numeric_limits<int32_t>::max();
    // The header holds width and height as signed 32-bit values and the pixel size as 32 bits.
    if (w == 0 || h == 0 || w > int32_max || h > int32_max || size > std::numeric_limits<uint32_t>::max() ||
        image.pixels.size() != size)
        return fail(clipboard_conversion_error());

    std::vector<uint8_t> out(kBitmapV5HeaderSize + static_cast<size_t>(size), 0);
    put_u32(out, 0, kBitmapV5HeaderSize);
    put_u32(out, 4, image.width);
    put_u32(out, 8, image.height);  // positive: bottom row first
    put_u16(out, 12, 1);
    put_u16(out, 14, 32);
    // With bitfields, the masks at offsets 40 to 52 define the channels. Red is 0x00FF0000, which
    // in little-endian order is byte 2, so each pixel is stored as B, G, R, A.
    put_u32(out, 16, kBiBitfields);
    put_u32(out, 20, static_cast<uint32_t>(size));
    // Resolution and colour counts (24..39) stay 0.
    put_u32(out, 40, 0x00FF0000);
    put_u32(out, 44, 0x0000FF00);
    put_u32(out, 48, 0x000000FF);
    put_u32(out, 52, 0xFF000000);
    put_u32(out, 56, kLcsSrgb);
    // Endpoints and gammas (60..107) stay 0.
    put_u32(out, 108, kLcsGmImages);
    // Profile data, profile size and reserved (112..123) stay 0.

    const size_t row_bytes = static_cast<size_t>(w) * 4;
    for (size_t y = 0; y < h; ++y) {
        // Flips the rows: with h = 3, output row 0 reads source row 2 and output row 2 reads
        // source row 0.
        const uint8_t* src = image.pixels.data() + (h - 1 - y) * row_bytes;
        uint8_t* dst = out.data() + kBitmapV5HeaderSize + y * row_bytes;
        for (size_t x = 0; x < row_bytes; x += 4) {
            dst[x] = src[x + 2];
            dst[x + 1] = src[x + 1];
            dst[x + 2] = src[x];
            dst[x + 3] = src[x + 3];
        }
    }
    return out;
}

}  // namespace vornic
