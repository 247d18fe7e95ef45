#include "screen_image.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vornic {

double recognition_scale(uint32_t width, uint32_t height) {
    const double pixels = double(width) * double(height);
    if (pixels <= 0) return 1.0;
    return std::min(1.5, std::sqrt(double(kMaxRecognitionPixels) / pixels));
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

void flatten_background(GrayImage& image, uint32_t cell) {
    if (image.width == 0 || image.height == 0 || cell == 0) return;
    const uint32_t cw = (image.width + cell - 1) / cell, ch = (image.height + cell - 1) / cell;
    constexpr int kBins = 64;  // four grey levels each: a gradient's neighbours fall in one
    constexpr double kClearShare = 0.6;
    // How often each grey occurs in each cell.
    std::vector<uint16_t> counts(size_t(cw) * ch * kBins, 0);
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            ++counts[(size_t(y / cell) * cw + x / cell) * kBins + (image.pixels[size_t(y) * image.width + x] >> 2)];
    // A screen's ground is flat: the grey that occurs most often in a cell and the ring of cells
    // around it is the ground there when it covers most of them (a page, a card, a thin banner).
    // Otherwise (inside large bold letters) the wider ring around those decides.
    auto mode = [&](uint32_t cx, uint32_t cy, uint32_t radius, double& share) {
        uint32_t sum[kBins] = {};
        uint32_t total = 0;
        for (uint32_t y = cy > radius ? cy - radius : 0; y <= std::min(ch - 1, cy + radius); ++y)
            for (uint32_t x = cx > radius ? cx - radius : 0; x <= std::min(cw - 1, cx + radius); ++x) {
                const uint16_t* c = &counts[(size_t(y) * cw + x) * kBins];
                for (int b = 0; b < kBins; ++b) {
                    sum[b] += c[b];
                    total += c[b];
                }
            }
        // The most common run of three neighbouring bins: a gradient spreads its ground over two.
        int best = 0;
        uint32_t best_count = 0;
        for (int b = 0; b < kBins; ++b) {
            const uint32_t run = sum[b] + (b > 0 ? sum[b - 1] : 0) + (b + 1 < kBins ? sum[b + 1] : 0);
            if (run > best_count) best = b, best_count = run;
        }
        share = double(best_count) / std::max(1u, total);
        double weighted = 0;
        uint32_t count = 0;
        for (int b = std::max(0, best - 1); b <= std::min(kBins - 1, best + 1); ++b) {
            weighted += (b * 4 + 1.5) * sum[b];
            count += sum[b];
        }
        return uint8_t(std::lround(weighted / std::max(1u, count)));
    };
    std::vector<uint8_t> ground(size_t(cw) * ch);
    for (uint32_t cy = 0; cy < ch; ++cy)
        for (uint32_t cx = 0; cx < cw; ++cx) {
            double share = 0;
            uint8_t g = mode(cx, cy, 1, share);
            if (share < kClearShare) g = mode(cx, cy, 2, share);
            ground[size_t(cy) * cw + cx] = g;
        }
    // What differs from its ground, brighter or darker, is ink: dark on white whatever the screen's
    // colours were. Where a card meets the page, a cell has the ground of one side: a pixel of the
    // other side's ground, as a neighbouring cell has it, is ground as well.
    constexpr int kSameGround = 6;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            uint8_t& p = image.pixels[size_t(y) * image.width + x];
            const uint32_t cx = x / cell, cy = y / cell;
            int diff = std::abs(int(p) - int(ground[size_t(cy) * cw + cx]));
            if (diff > kSameGround)
                for (uint32_t ny = cy > 0 ? cy - 1 : 0; ny <= std::min(ch - 1, cy + 1); ++ny)
                    for (uint32_t nx = cx > 0 ? cx - 1 : 0; nx <= std::min(cw - 1, cx + 1); ++nx)
                        if (std::abs(int(p) - int(ground[size_t(ny) * cw + nx])) <= kSameGround) diff = 0;
            p = uint8_t(std::max(0, 255 - diff * 2));
        }
}

}  // namespace vornic
