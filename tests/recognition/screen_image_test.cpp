#include <gtest/gtest.h>

#include "screen_image.hpp"

namespace vornic {
namespace {

RgbaImage filled(uint32_t w, uint32_t h, std::array<uint8_t, 4> rgba) {
    RgbaImage image{w, h, {}};
    for (uint32_t i = 0; i < w * h; ++i)
        image.pixels.insert(image.pixels.end(), rgba.begin(), rgba.end());
    return image;
}

TEST(ScreenImage, GreyIsReducedByWholeBlocksToFitAndTransparencyIsWhite) {
    RgbaImage image = filled(10, 6, {0, 0, 0, 255});
    // The left half white, one transparent pixel.
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            std::fill_n(&image.pixels[(y * 10 + x) * 4], 3, 255);
    image.pixels[(0 * 10 + 9) * 4 + 3] = 0;
    GrayImage whole = gray_within(image, 60);
    ASSERT_EQ(whole.width, 10u);
    EXPECT_EQ(whole.pixels[0], 255);
    EXPECT_EQ(whole.pixels[9], 255);  // transparent: white
    EXPECT_EQ(whole.pixels[10 + 9], 0);
    GrayImage half = gray_within(image, 15);
    ASSERT_EQ(std::pair(half.width, half.height), std::pair(5u, 3u));
    EXPECT_EQ(half.pixels[0], 255);
    EXPECT_EQ(half.pixels[4], 63);  // one white (the transparent pixel) among four black
    const GrayImage big = gray_within(filled(3000, 3000, {9, 9, 9, 255}), kMaxRecognitionPixels);
    EXPECT_LE(uint64_t(big.width) * big.height, kMaxRecognitionPixels);
    EXPECT_EQ(big.width, 1500u);
}

TEST(ScreenImage, TheScaleEnlargesScreensAndNeverGoesBeyondTheBound) {
    EXPECT_DOUBLE_EQ(recognition_scale(1280, 800), 1.5);
    EXPECT_LE(recognition_scale(1920, 1080) * 1920 * recognition_scale(1920, 1080) * 1080,
              double(kMaxRecognitionPixels) * 1.0001);
    EXPECT_LT(recognition_scale(16000, 9000), 1.0);
    const GrayImage up = scale_gray(GrayImage{2, 2, {0, 255, 255, 0}}, 1.5);
    EXPECT_EQ(std::pair(up.width, up.height), std::pair(3u, 3u));
    EXPECT_EQ(up.pixels[0], 0);
    EXPECT_EQ(up.pixels[8], 0);
}

// Ink is what differs from its ground, in either direction: a light page's dark text, a dark card's
// light text and white text on a colour all come out dark on white.
TEST(ScreenImage, EveryGroundBecomesWhiteAndEveryInkDark) {
    struct Case {
        const char* name;
        uint8_t ground, ink;
    };
    for (const Case& c :
         {Case{"light page", 250, 30}, Case{"dark card", 31, 229}, Case{"colour", 92, 255}, Case{"yellow", 200, 20}}) {
        GrayImage image{64, 64, std::vector<uint8_t>(64 * 64, c.ground)};
        // A two-pixel stroke across the middle: far less than the ground around it.
        for (uint32_t x = 8; x < 56; ++x)
            image.pixels[32 * 64 + x] = image.pixels[33 * 64 + x] = c.ink;
        flatten_background(image, 8);
        EXPECT_GE(image.pixels[5 * 64 + 5], 250) << c.name;
        EXPECT_LE(image.pixels[32 * 64 + 30], 100) << c.name;
    }
}

}  // namespace
}  // namespace vornic
