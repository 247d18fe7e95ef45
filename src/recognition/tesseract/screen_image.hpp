#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/image.hpp"

namespace vornic {

// 8-bit grey pixels, top row first, rows packed.
struct GrayImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

// The most pixels an image is recognised at: a 4K screen. A larger one is reduced to it, so neither
// the time nor the memory of one recognition grows without bound.
inline constexpr uint64_t kMaxRecognitionPixels = 3840ull * 2160ull;

// How much a screenshot of width x height is enlarged before recognition: one and a half times, since
// screen text of 9 to 12 pixels is far smaller than the print the engine was trained on (measured on
// screens at 1x and 1.5 scale: 1.5 reads more words than 1 or 2), but never beyond
// kMaxRecognitionPixels.
double recognition_scale(uint32_t width, uint32_t height);

// The image as grey, transparent pixels taken as white, reduced to at most max_pixels by averaging
// whole blocks of pixels (the only enlargement is scale_gray's).
GrayImage gray_within(const RgbaImage& image, uint64_t max_pixels);

// The grey image enlarged by factor (1 to 4) with bilinear interpolation.
GrayImage scale_gray(const GrayImage& image, double factor);

// Makes every part of the screen dark ink on white: the ground of each cell x cell block (at most
// 255) is the grey most common around it, and each pixel becomes darker the more it differs from its
// ground, so light text on a dark card, dark text on a light page and white text on a coloured or
// graded banner all come out dark on white.
void flatten_background(GrayImage& image, uint32_t cell);

}  // namespace vornic
