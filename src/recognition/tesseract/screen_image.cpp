#include "screen_image.hpp"

#include <algorithm>
#include <cmath>

namespace vornic {

double recognition_scale(uint32_t width, uint32_t height) {
    const double pixels = double(width) * double(height);
    if (pixels <= 0) return 1.0;
    return std::min(2.0, std::sqrt(double(kMaxRecognitionPixels) / pixels));
}

GrayImage gray_within(const RgbaImage& image, uint64_t max_pixels) {
    uint32_t block = 1;
    while (uint64_t(image.width / block) * (image.height / block) > max_pixels)
        ++block;
    GrayImage out;
    out.width = std::max<uint32_t>(1, image.width / block);
    out.height = std::max<uint32_t>(1, image.height / block);
    out.pixels.assign(size_t(out.width) * out.height, 255);
    if (image.width == 0 || image.height == 0 || image.pixels.size() < size_t(image.width) * image.height * 4)
        return out;
    for (uint32_t y = 0; y < out.height; ++y) {
        for (uint32_t x = 0; x < out.width; ++x) {
            uint32_t sum = 0, count = 0;
            for (uint32_t by = 0; by < block && y * block + by < image.height; ++by) {
                const uint8_t* p = &image.pixels[(size_t(y * block + by) * image.width + x * block) * 4];
                for (uint32_t bx = 0; bx < block && x * block + bx < image.width; ++bx, p += 4) {
                    const uint32_t luma = (p[0] * 299u + p[1] * 587u + p[2] * 114u) / 1000u;
                    sum += (luma * p[3] + 255u * (255u - p[3])) / 255u;
                    ++count;
                }
            }
            out.pixels[size_t(y) * out.width + x] = uint8_t(sum / std::max(1u, count));
        }
    }
    return out;
}

GrayImage scale_gray(const GrayImage& image, double factor) {
    factor = std::clamp(factor, 1.0, 4.0);
    GrayImage out;
    out.width = std::max<uint32_t>(1, uint32_t(std::lround(image.width * factor)));
    out.height = std::max<uint32_t>(1, uint32_t(std::lround(image.height * factor)));
    out.pixels.resize(size_t(out.width) * out.height);
    if (image.width == 0 || image.height == 0) return out;
    const double sx = double(image.width) / out.width, sy = double(image.height) / out.height;
    for (uint32_t y = 0; y < out.height; ++y) {
        const double fy = std::max(0.0, (y + 0.5) * sy - 0.5);
        const uint32_t y0 = std::min<uint32_t>(uint32_t(fy), image.height - 1);
        const uint32_t y1 = std::min<uint32_t>(y0 + 1, image.height - 1);
        const double wy = fy - y0;
        const uint8_t* r0 = &image.pixels[size_t(y0) * image.width];
        const uint8_t* r1 = &image.pixels[size_t(y1) * image.width];
        for (uint32_t x = 0; x < out.width; ++x) {
            const double fx = std::max(0.0, (x + 0.5) * sx - 0.5);
            const uint32_t x0 = std::min<uint32_t>(uint32_t(fx), image.width - 1);
            const uint32_t x1 = std::min<uint32_t>(x0 + 1, image.width - 1);
            const double wx = fx - x0;
            const double top = r0[x0] + (r0[x1] - r0[x0]) * wx;
            const double bottom = r1[x0] + (r1[x1] - r1[x0]) * wx;
            out.pixels[size_t(y) * out.width + x] = uint8_t(std::lround(top + (bottom - top) * wy));
        }
    }
    return out;
}

void even_out_polarity(GrayImage& image, uint32_t cell, uint32_t radius) {
    if (image.width == 0 || image.height == 0 || cell == 0) return;
    const uint32_t cw = (image.width + cell - 1) / cell, ch = (image.height + cell - 1) / cell;
    // The mean of each cell, then the sums of cell means over the rows and columns before it.
    std::vector<double> sums(size_t(cw + 1) * (ch + 1), 0.0);
    for (uint32_t cy = 0; cy < ch; ++cy) {
        for (uint32_t cx = 0; cx < cw; ++cx) {
            uint32_t total = 0, count = 0;
            for (uint32_t y = cy * cell; y < std::min(image.height, (cy + 1) * cell); ++y)
                for (uint32_t x = cx * cell; x < std::min(image.width, (cx + 1) * cell); ++x) {
                    total += image.pixels[size_t(y) * image.width + x];
                    ++count;
                }
            const double mean = double(total) / count;
            sums[size_t(cy + 1) * (cw + 1) + cx + 1] = mean + sums[size_t(cy) * (cw + 1) + cx + 1] +
                                                       sums[size_t(cy + 1) * (cw + 1) + cx] -
                                                       sums[size_t(cy) * (cw + 1) + cx];
        }
    }
    std::vector<uint8_t> dark(size_t(cw) * ch);
    for (uint32_t cy = 0; cy < ch; ++cy) {
        for (uint32_t cx = 0; cx < cw; ++cx) {
            const uint32_t x0 = cx > radius ? cx - radius : 0, y0 = cy > radius ? cy - radius : 0;
            const uint32_t x1 = std::min(cw, cx + radius + 1), y1 = std::min(ch, cy + radius + 1);
            const double total = sums[size_t(y1) * (cw + 1) + x1] - sums[size_t(y0) * (cw + 1) + x1] -
                                 sums[size_t(y1) * (cw + 1) + x0] + sums[size_t(y0) * (cw + 1) + x0];
            dark[size_t(cy) * cw + cx] = total / (double(x1 - x0) * (y1 - y0)) < 128.0;
        }
    }
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            if (dark[size_t(y / cell) * cw + x / cell]) {
                uint8_t& p = image.pixels[size_t(y) * image.width + x];
                p = uint8_t(255 - p);
            }
}

}  // namespace vornic
