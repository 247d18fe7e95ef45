#include <gtest/gtest.h>

#include "fakes/history_fixture.hpp"
#include "image/thumbnail.hpp"

namespace vornic {
namespace {

TEST(Thumbnail, SizeRule) {
    struct Case {
        uint32_t w, h;
        ImageSize expected;
    };
    const std::vector<Case> cases = {
        {4000, 1000, {256, 64}}, {1366, 768, {256, 143}},   {100, 30, {100, 30}},     {1, 5000, {1, 256}},
        {256, 256, {256, 256}},  {257, 1, {256, 1}},        {3840, 2160, {256, 144}}, {0, 0, {1, 1}},
        {0, 10, {1, 10}},        {UINT32_MAX, 1, {256, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thumbnail_size(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

// Builds a one-channel test image: the value goes to R, G and B; alpha is 255.
RgbaImage grey(uint32_t w, uint32_t h, const std::vector<uint8_t>& values) {
    RgbaImage img{w, h, {}};
    for (uint8_t v : values)
        img.pixels.insert(img.pixels.end(), {v, v, v, 255});
    return img;
}
std::vector<uint8_t> reds(const RgbaImage& img) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < img.pixels.size(); i += 4)
        out.push_back(img.pixels[i]);
    return out;
}

TEST(Thumbnail, AreaAveraging) {
    struct Case {
        const char* name;
        RgbaImage src;
        ImageSize out;
        std::vector<uint8_t> expected;
    };
    const std::vector<Case> cases = {
        {"2x2 to 1x1", grey(2, 2, {0, 100, 200, 40}), {1, 1}, {85}},
        // Each output pixel covers 1.5 source pixels: (0 + 0.5*90)/1.5 = 30 and (0.5*90 + 180)/1.5 = 150.
        {"3 to 2 weights partial pixels", grey(3, 1, {0, 90, 180}), {2, 1}, {30, 150}},
        {"same size copies", grey(3, 2, {1, 2, 3, 4, 5, 6}), {3, 2}, {1, 2, 3, 4, 5, 6}},
        {"vertical 3 to 2", grey(1, 3, {0, 90, 180}), {1, 2}, {30, 150}},
        {"rounds to nearest", grey(3, 1, {0, 0, 1}), {1, 1}, {0}},
        {"rounds half up", grey(2, 1, {0, 1}), {1, 1}, {1}},
    };
    for (const Case& c : cases) {
        RgbaImage out = area_average_resize(c.src.pixels, c.src.width, c.src.height, c.out);
        EXPECT_EQ(out.width, c.out.width) << c.name;
        EXPECT_EQ(out.height, c.out.height) << c.name;
        EXPECT_EQ(reds(out), c.expected) << c.name;
    }
}

TEST(Thumbnail, ChannelsAreAveragedIndependentlyAndFlatImagesStayFlat) {
    RgbaImage img{2, 1, {255, 0, 10, 0, 0, 255, 20, 255}};
    RgbaImage out = area_average_resize(img.pixels, 2, 1, {1, 1});
    EXPECT_EQ(out.pixels, (std::vector<uint8_t>{128, 128, 15, 128}));

    // A flat colour stays exactly that colour at an awkward ratio.
    RgbaImage flat{1366, 768, {}};
    for (size_t i = 0; i < size_t{1366} * 768; ++i)
        flat.pixels.insert(flat.pixels.end(), {12, 34, 56, 78});
    ImageSize size = thumbnail_size(1366, 768);
    RgbaImage small = area_average_resize(flat.pixels, 1366, 768, size);
    for (size_t i = 0; i < small.pixels.size(); i += 4)
        ASSERT_EQ((std::vector<uint8_t>(small.pixels.begin() + i, small.pixels.begin() + i + 4)),
                  (std::vector<uint8_t>{12, 34, 56, 78}))
            << i;
}

TEST(Thumbnail, EmptySourceGivesTransparentPixels) {
    RgbaImage out = area_average_resize({}, 0, 5, {1, 5});
    EXPECT_EQ(out.pixels, std::vector<uint8_t>(20, 0));
}

}  // namespace
}  // namespace vornic
