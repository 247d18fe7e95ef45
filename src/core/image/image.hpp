#pragma once

#include <cstdint>
#include <vector>

namespace vornic {

// No limit on the RGBA bytes a decoder or an image read may produce.
inline constexpr uint64_t kNoImageLimit = UINT64_MAX;

// 8-bit RGBA pixels, top row first, rows packed (stride = width * 4).
struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    size_t byte_size() const { return pixels.size(); }
    friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

}  // namespace vornic
