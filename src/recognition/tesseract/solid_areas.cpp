#include "solid_areas.hpp"

#include <vector>

namespace vornic {

void clear_solid_ink(GrayImage& image, uint32_t height, uint32_t width) {
    const uint32_t w = image.width, h = image.height;
    if (height == 0 || width == 0 || w < width || h < height || image.pixels.size() < size_t(w) * h) return;
    constexpr uint8_t kInk = 224;  // anything but white: a bar graded from black to grey is one
    // How many ink pixels lie above and left of each corner.
    std::vector<uint32_t> ink(size_t(w + 1) * (h + 1), 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            ink[size_t(y + 1) * (w + 1) + x + 1] = ink[size_t(y) * (w + 1) + x + 1] + ink[size_t(y + 1) * (w + 1) + x] -
                                                   ink[size_t(y) * (w + 1) + x] +
                                                   (image.pixels[size_t(y) * w + x] < kInk ? 1 : 0);
    // Every square wholly of ink is marked (its corners in a difference table), then cleared.
    std::vector<int32_t> mark(size_t(w + 1) * (h + 1), 0);
    const uint32_t full = height * width;
    bool any = false;
    for (uint32_t y = 0; y + height <= h; ++y)
        for (uint32_t x = 0; x + width <= w; ++x) {
            const uint32_t count = ink[size_t(y + height) * (w + 1) + x + width] -
                                   ink[size_t(y) * (w + 1) + x + width] - ink[size_t(y + height) * (w + 1) + x] +
                                   ink[size_t(y) * (w + 1) + x];
            if (count != full) continue;
            any = true;
            ++mark[size_t(y) * (w + 1) + x];
            --mark[size_t(y) * (w + 1) + x + width];
            --mark[size_t(y + height) * (w + 1) + x];
            ++mark[size_t(y + height) * (w + 1) + x + width];
        }
    if (!any) return;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            int32_t& m = mark[size_t(y) * (w + 1) + x];
            if (x > 0) m += mark[size_t(y) * (w + 1) + x - 1];
            if (y > 0) m += mark[size_t(y - 1) * (w + 1) + x];
            if (x > 0 && y > 0) m -= mark[size_t(y - 1) * (w + 1) + x - 1];
            if (m > 0) image.pixels[size_t(y) * w + x] = 255;
        }
}

}  // namespace vornic
