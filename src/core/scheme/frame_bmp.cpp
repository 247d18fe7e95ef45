#include "scheme/frame_bmp.hpp"

#include <bit>
#include <cstring>
#include <limits>

namespace vornic {
namespace {

static_assert(std::endian::native == std::endian::little, "pixels are converted as little-endian words");

void put_u16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put_u32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// RGBA to BGRA with the alpha byte forced to 255. Working on whole words lets the compiler vectorise
// the loop; a byte-by-byte shuffle is several times slower on large frames.
void convert_pixels(const uint8_t* in, uint8_t* out, size_t pixel_count) {
    for (size_t i = 0; i < pixel_count; ++i) {
        uint32_t p;
        std::memcpy(&p, in + 4 * i, 4);
        const uint32_t o = ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16) | 0xFF000000u;
        std::memcpy(out + 4 * i, &o, 4);
    }
}

}  // namespace

std::optional<ResponseBody> encode_frame_bmp(const RgbaImage& frame, BodyAllocator<uint8_t> allocator) {
    const uint64_t pixel_bytes = uint64_t(frame.width) * frame.height * 4;
    if (frame.pixels.size() != pixel_bytes) return std::nullopt;
    if (pixel_bytes + kBmpHeaderSize > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    if (frame.height > uint32_t(std::numeric_limits<int32_t>::max())) return std::nullopt;

    ResponseBody out(kBmpHeaderSize + pixel_bytes, std::move(allocator));
    uint8_t* h = out.data();
    h[0] = 'B';
    h[1] = 'M';
    put_u32(h + 2, uint32_t(out.size()));
    put_u32(h + 6, 0);
    put_u32(h + 10, uint32_t(kBmpHeaderSize));
    put_u32(h + 14, 40);
    put_u32(h + 18, frame.width);
    put_u32(h + 22, uint32_t(-int32_t(frame.height)));
    put_u16(h + 26, 1);
    put_u16(h + 28, 32);
    put_u32(h + 30, 0);
    put_u32(h + 34, uint32_t(pixel_bytes));
    put_u32(h + 38, 2835);
    put_u32(h + 42, 2835);
    put_u32(h + 46, 0);
    put_u32(h + 50, 0);
    convert_pixels(frame.pixels.data(), h + kBmpHeaderSize, pixel_bytes / 4);
    return out;
}

}  // namespace vornic
