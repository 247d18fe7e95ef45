#include <gtest/gtest.h>

#include "solid_areas.hpp"

namespace vornic {
namespace {

void fill(GrayImage& image, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h, uint8_t grey) {
    for (uint32_t y = y0; y < y0 + h; ++y)
        for (uint32_t x = x0; x < x0 + w; ++x)
            image.pixels[size_t(y) * image.width + x] = grey;
}

// A bar of ink as thick and as long as the rectangle, black or grey, goes; strokes that are thick but
// short, or long but thin, stay, and so does the ink beside a bar.
TEST(SolidAreas, OnlyInkThickAndLongAtOnceIsCleared) {
    GrayImage image{400, 120, std::vector<uint8_t>(400 * 120, 255)};
    fill(image, 10, 10, 380, 14, 0);    // a black bar
    fill(image, 10, 30, 380, 14, 190);  // a grey one
    fill(image, 10, 50, 100, 40, 0);    // a heavy stroke, shorter than the rectangle
    fill(image, 200, 50, 190, 11, 0);   // a long stroke, thinner than it
    fill(image, 200, 70, 4, 40, 0);     // a letter's stem right under...
    fill(image, 204, 62, 150, 12, 0);   // ...the end of a bar it touches
    clear_solid_ink(image, 12, 120);
    auto at = [&](uint32_t x, uint32_t y) { return image.pixels[size_t(y) * image.width + x]; };
    EXPECT_EQ(at(200, 16), 255);
    EXPECT_EQ(at(389, 43), 255);
    EXPECT_EQ(at(100, 89), 0);
    EXPECT_EQ(at(300, 55), 0);
    EXPECT_EQ(at(250, 68), 255);
    EXPECT_EQ(at(201, 100), 0);
    EXPECT_EQ(at(201, 72), 0);
    // Too small a picture for the rectangle: left alone.
    GrayImage tiny{8, 8, std::vector<uint8_t>(64, 0)};
    clear_solid_ink(tiny, 12, 120);
    EXPECT_EQ(tiny.pixels, std::vector<uint8_t>(64, 0));
}

}  // namespace
}  // namespace vornic
