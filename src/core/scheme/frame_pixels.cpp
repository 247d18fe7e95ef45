#include "scheme/frame_pixels.hpp"

#include <bit>
#include <cstring>

namespace vornic {
namespace {

static_assert(std::endian::native == std::endian::little, "pixels are converted as little-endian words");

// Whole words, so the compiler vectorises the loop: the alpha byte is the word's top byte.
void copy_opaque(const uint8_t* in, uint8_t* out, size_t pixel_count) {
    for (size_t i = 0; i < pixel_count; ++i) {
        uint32_t p;
        std::memcpy(&p, in + 4 * i, 4);
        p |= 0xFF000000u;
        std::memcpy(out + 4 * i, &p, 4);
    }
}

}  // namespace

std::optional<ResponseBody> encode_frame_pixels(const RgbaImage& frame, BodyAllocator<uint8_t> allocator) {
    const uint64_t pixel_bytes = uint64_t(frame.width) * frame.height * 4;
    if (frame.pixels.size() != pixel_bytes) return std::nullopt;
    ResponseBody out(size_t(pixel_bytes), std::move(allocator));
    copy_opaque(frame.pixels.data(), out.data(), size_t(pixel_bytes / 4));
    return out;
}

}  // namespace vornic
