#include <gtest/gtest.h>

#include <spng.h>

#include <memory>
#include <vector>

#include "clipboard/clipboard_png.hpp"
#include "clipboard/dib.hpp"
#include "clipboard/offered_image.hpp"

namespace vornic {
namespace {

using Bytes = std::vector<uint8_t>;

// A grey PNG of one bit per pixel, every pixel black, deflated as hard as the codec can: the shape of
// a decompression bomb, a few hundred kilobytes that ask for gigabytes of RGBA.
Bytes black_one_bit_png(uint32_t width, uint32_t height) {
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 9);
    spng_ihdr ihdr{};
    ihdr.width = width;
    ihdr.height = height;
    ihdr.bit_depth = 1;
    ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
    spng_set_ihdr(ctx.get(), &ihdr);
    EXPECT_EQ(spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE),
              0);
    const Bytes row((width + 7) / 8, 0);
    int rc = 0;
    for (uint32_t y = 0; y < height && rc == 0; ++y)
        rc = spng_encode_row(ctx.get(), row.data(), row.size());
    EXPECT_EQ(rc, SPNG_EOI);
    size_t size = 0;
    int error = 0;
    std::unique_ptr<uint8_t, decltype(&free)> png(static_cast<uint8_t*>(spng_get_png_buffer(ctx.get(), &size, &error)),
                                                  free);
    EXPECT_EQ(error, 0);
    return Bytes(png.get(), png.get() + size);
}

void le32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A packed DIB with a 40- or 124-byte header, 24 bits per pixel, bottom-up, all rows black.
Bytes black_dib(uint32_t width, uint32_t height, uint32_t header_size = 40) {
    Bytes b;
    le32(b, header_size);
    le32(b, width);
    le32(b, height);
    b.insert(b.end(), {1, 0, 24, 0});  // planes, bit count
    while (b.size() < header_size)
        b.push_back(0);
    const size_t stride = (width * 3 + 3) / 4 * 4;
    b.resize(b.size() + stride * height, 0);
    return b;
}

Bytes bmp_file(const Bytes& dib) {
    Bytes f = {'B', 'M'};
    le32(f, static_cast<uint32_t>(14 + dib.size()));
    le32(f, 0);
    le32(f, 14 + 40);
    f.insert(f.end(), dib.begin(), dib.end());
    return f;
}

TEST(OfferedImage, ADecompressionBombIsRefusedFromItsHeader) {
    // 32768 x 32768 pixels: 4 GiB of RGBA from about 130 KB of data.
    const Bytes bomb = black_one_bit_png(32768, 32768);
    ASSERT_LT(bomb.size(), 200u * 1024);
    const uint64_t limit = 50u << 20;
    auto read = decode_offered_image(OfferedImageFormat::Png, bomb, limit);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), ClipboardReadError::TooLarge);
    EXPECT_EQ(read.error().needed_bytes, uint64_t{32768} * 32768 * 4);
    // The decoder itself holds to the limit too, whoever calls it.
    auto decoded = decode_clipboard_png(bomb, limit);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_NE(decoded.error().find("exceeds the limit"), std::string::npos) << decoded.error();
}

TEST(OfferedImage, EveryFormatDecodesUpToTheLimitAndNoFurther) {
    const RgbaImage three_by_two{3, 2, Bytes(24, 7)};
    struct Case {
        const char* name;
        OfferedImageFormat format;
        Bytes data;
        uint64_t rgba_bytes;
    };
    const Case cases[] = {
        {"png", OfferedImageFormat::Png, *encode_clipboard_png(three_by_two), 24},
        {"dib", OfferedImageFormat::Dib, black_dib(3, 2), 24},
        {"dibv5", OfferedImageFormat::DibV5, black_dib(2, 5, 124), 40},
        {"bmp", OfferedImageFormat::Bmp, bmp_file(black_dib(1, 3)), 12},
        // Big enough to matter, small enough to be honest: the data holds every row.
        {"a dib with all its 1000 x 1000 pixels", OfferedImageFormat::Dib, black_dib(1000, 1000), 4000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fits = decode_offered_image(c.format, c.data, c.rgba_bytes);
        ASSERT_TRUE(fits.has_value()) << static_cast<int>(fits.error().kind);
        EXPECT_EQ(fits->byte_size(), c.rgba_bytes);
        auto over = decode_offered_image(c.format, c.data, c.rgba_bytes - 1);
        ASSERT_FALSE(over.has_value());
        EXPECT_EQ(over.error(), ClipboardReadError::TooLarge);
        EXPECT_EQ(over.error().needed_bytes, c.rgba_bytes);
    }
    // Data that is no image stays a failed conversion, whatever the limit.
    EXPECT_EQ(decode_offered_image(OfferedImageFormat::Png, Bytes(30, 1), 1).error(),
              ClipboardReadError::ConversionFailed);
    EXPECT_EQ(decode_offered_image(OfferedImageFormat::Dib, Bytes(3, 1), 1).error(),
              ClipboardReadError::ConversionFailed);
}

TEST(OfferedImage, TheDecodersThemselvesRefuseWhatIsOverTheLimit) {
    const Bytes dib = black_dib(4, 4);
    EXPECT_TRUE(decode_dib(dib, 64).has_value());
    for (const auto& decoded : {decode_dib(dib, 63), decode_bmp(bmp_file(dib), 63)}) {
        ASSERT_FALSE(decoded.has_value());
        EXPECT_NE(decoded.error().find("over the limit of 63"), std::string::npos) << decoded.error();
    }
    const Bytes png = *encode_clipboard_png(RgbaImage{4, 4, Bytes(64, 9)});
    EXPECT_TRUE(decode_clipboard_png(png, 64).has_value());
    auto decoded = decode_clipboard_png(png, 63);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_NE(decoded.error().find("exceeds the limit of 63"), std::string::npos) << decoded.error();
}

}  // namespace
}  // namespace vornic
