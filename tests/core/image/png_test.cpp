#include <gtest/gtest.h>

#include <spng.h>

#include <memory>

#include "fakes/history_fixture.hpp"
#include "image/png.hpp"

namespace vornic {
namespace {

// Encodes raw scanline data in any PNG format straight through the codec, to get real files of the
// colour types and depths the program itself never writes. Samples are given as stored in the file
// (16-bit ones big-endian).
std::vector<uint8_t> raw_png(uint32_t w, uint32_t h, uint8_t color_type, uint8_t depth,
                             const std::vector<uint8_t>& data, const spng_plte* plte = nullptr,
                             const spng_trns* trns = nullptr) {
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{w, h, depth, color_type, 0, 0, 0};
    EXPECT_EQ(spng_set_ihdr(ctx.get(), &ihdr), 0);
    if (plte) {
        EXPECT_EQ(spng_set_plte(ctx.get(), const_cast<spng_plte*>(plte)), 0);
    }
    if (trns) {
        EXPECT_EQ(spng_set_trns(ctx.get(), const_cast<spng_trns*>(trns)), 0);
    }
    int rc = spng_encode_image(ctx.get(), data.data(), data.size(), SPNG_FMT_RAW, SPNG_ENCODE_FINALIZE);
    EXPECT_EQ(rc, 0) << spng_strerror(rc);
    size_t len = 0;
    int err = 0;
    auto* buf = static_cast<uint8_t*>(spng_get_png_buffer(ctx.get(), &len, &err));
    std::vector<uint8_t> out(buf, buf + len);
    free(buf);
    return out;
}

TEST(Png, DecodesEveryColourTypeAndDepthToRgba8) {
    spng_plte plte{};
    plte.n_entries = 2;
    plte.entries[0] = {10, 20, 30, 0};
    plte.entries[1] = {200, 100, 50, 0};
    spng_trns palette_alpha{};
    palette_alpha.n_type3_entries = 1;
    palette_alpha.type3_alpha[0] = 128;
    spng_trns grey_key{};
    grey_key.gray = 7;

    struct Case {
        const char* name;
        std::vector<uint8_t> png;
        std::vector<uint8_t> rgba;  // the two pixels of a 2 x 1 image
    };
    const std::vector<Case> cases = {
        {"grey 8", raw_png(2, 1, SPNG_COLOR_TYPE_GRAYSCALE, 8, {0, 255}), {0, 0, 0, 255, 255, 255, 255, 255}},
        {"grey 1", raw_png(2, 1, SPNG_COLOR_TYPE_GRAYSCALE, 1, {0x40}), {0, 0, 0, 255, 255, 255, 255, 255}},
        {"grey 8 with key",
         raw_png(2, 1, SPNG_COLOR_TYPE_GRAYSCALE, 8, {7, 9}, nullptr, &grey_key),
         {7, 7, 7, 0, 9, 9, 9, 255}},
        {"grey+alpha 8",
         raw_png(2, 1, SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, 8, {50, 60, 70, 80}),
         {50, 50, 50, 60, 70, 70, 70, 80}},
        {"rgb 8", raw_png(2, 1, SPNG_COLOR_TYPE_TRUECOLOR, 8, {1, 2, 3, 4, 5, 6}), {1, 2, 3, 255, 4, 5, 6, 255}},
        {"rgb 16",
         raw_png(2, 1, SPNG_COLOR_TYPE_TRUECOLOR, 16, {0xFF, 0xFF, 0, 0, 0x80, 0x00, 0, 0, 0, 0, 0xFF, 0xFF}),
         {255, 0, 128, 255, 0, 0, 255, 255}},
        {"rgba 16",
         raw_png(2, 1, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 16,
                 {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF}),
         {255, 0, 0, 0, 0, 255, 0, 255}},
        {"palette 1 with alpha",
         raw_png(2, 1, SPNG_COLOR_TYPE_INDEXED, 1, {0x40}, &plte, &palette_alpha),
         {10, 20, 30, 128, 200, 100, 50, 255}},
    };
    for (const Case& c : cases) {
        auto img = decode_png(c.png);
        ASSERT_TRUE(img) << c.name << ": " << img.error().message();
        EXPECT_EQ(img->width, 2u) << c.name;
        EXPECT_EQ(img->height, 1u) << c.name;
        EXPECT_EQ(img->pixels, c.rgba) << c.name;
    }
}

TEST(Png, EncodingRoundTripsWithEitherSetting) {
    RgbaImage img = testing::test_image(37, 11, 9);
    img.pixels[3] = 0;  // alpha survives
    for (PngEncoding e : {PngEncoding::Fast, PngEncoding::CodecDefault}) {
        auto png = encode_png(img, e);
        ASSERT_TRUE(png);
        auto back = decode_png(*png);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, img);
    }
}

TEST(Png, FailuresAreInternal) {
    RgbaImage img = testing::test_image(4, 4);
    auto png = encode_png(img);
    ASSERT_TRUE(png);
    std::vector<uint8_t> truncated(png->begin(), png->begin() + png->size() / 2);
    std::vector<uint8_t> corrupt = *png;
    corrupt[45] ^= 0xFF;  // inside the image data: the checksum no longer matches
    for (const auto& bad : {std::vector<uint8_t>{}, std::vector<uint8_t>{'n', 'o', 't'}, truncated, corrupt}) {
        auto r = decode_png(bad);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), AppError::Kind::Internal);
    }
    auto short_buffer = encode_png(std::span<const uint8_t>(img.pixels).first(10), 4, 4);
    ASSERT_FALSE(short_buffer);
    EXPECT_EQ(short_buffer.error().kind(), AppError::Kind::Internal);
}

}  // namespace
}  // namespace vornic
