/*
 * Checks the PNG codec used for the clipboard: an image encodes to 8-bit RGBA and decodes to equal
 * pixels, a buffer that does not fit its size is refused, and unusable data gives an error text
 * instead of an image.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clipboard/clipboard_png.hpp"
#include "clipboard/clipboard_texts.hpp"

namespace vornic {
namespace {

using Bytes = std::vector<uint8_t>;

// The alpha values differ, down to a coloured pixel with alpha 0, so premultiplying or swapping
// channels would change the result.
RgbaImage three_by_two() {
    return RgbaImage{3, 2, {255, 0, 0, 255, 0,   255, 0,   128, 0, 0, 255, 0,  //
                            1,   2, 3, 4,   250, 251, 252, 253, 9, 8, 7,   6}};
}

TEST(ClipboardPng, EncodesEightBitRgbaThatDecodesToTheSamePixels) {
    auto png = encode_clipboard_png(three_by_two());
    ASSERT_TRUE(png.has_value()) << png.error().message();
    ASSERT_GT(png->size(), 26u);
    // Bytes 24 and 25 follow the 8-byte signature, the 8 bytes of chunk length and type, and 8
    // bytes of width and height.
    EXPECT_EQ((*png)[24], 8) << "bit depth";
    EXPECT_EQ((*png)[25], 6) << "colour type RGBA";
    auto decoded = decode_clipboard_png(*png);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(*decoded, three_by_two());
}

TEST(ClipboardPng, EncodeRefusesABufferThatDoesNotMatchTheSize) {
    // 3 x 2 x 4 needs 24 bytes and gets 23; the 0 x 0 image has a matching empty buffer but is
    // refused as well.
    for (const RgbaImage& image : {RgbaImage{3, 2, Bytes(23)}, RgbaImage{0, 0, {}}}) {
        auto png = encode_clipboard_png(image);
        ASSERT_FALSE(png.has_value());
        EXPECT_EQ(png.error(), clipboard_conversion_error());
    }
}

// A PNG signature and an IHDR chunk of the given size, with nothing after it.
Bytes header_only(uint32_t width, uint32_t height) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(static_cast<uint8_t>(v >> shift));
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});  // depth, colour type, methods, CRC (wrong)
    return b;
}

TEST(ClipboardPng, DecodeRefusesDataThatIsNoUsablePng) {
    Bytes valid = *encode_clipboard_png(three_by_two());
    struct Case {
        const char* name;
        Bytes data;
        const char* error;  // part of the text, empty when the codec's own text is enough
    };
    // The last case is 33 bytes long and claims 100000 x 100000 pixels, 40 billion bytes of RGBA,
    // so the size has to be checked before memory is set aside.
    const Case cases[] = {
        {"empty", {}, ""},
        {"not a png", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
        {"cut in the middle", Bytes(valid.begin(), valid.begin() + static_cast<long>(valid.size() / 2)), ""},
        {"header claims far more pixels than the data holds", header_only(100000, 100000), "claims more pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decode_clipboard_png(c.data);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_FALSE(decoded.error().empty());
        EXPECT_NE(decoded.error().find(c.error), std::string::npos) << decoded.error();
    }
}

}  // namespace
}  // namespace vornic
