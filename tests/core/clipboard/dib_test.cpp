/*
 * Builds bitmap blocks byte by byte and runs them through the DIB encoder and the DIB, DIBV5 and
 * BMP decoders. The header builder turns a small description into the bytes of the chosen header
 * kind, and the tests append masks, colour tables and pixels with the + operator. Good blocks must
 * decode to exact RGBA pixels, top row first; broken ones must give an error text that names the
 * reason. The encoder is checked against a full expected byte list and by decoding its output
 * again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "clipboard/clipboard_texts.hpp"
#include "clipboard/dib.hpp"

namespace vornic {

// Readable failure output: size, then the RGBA bytes.
void PrintTo(const RgbaImage& image, std::ostream* os) {
    *os << image.width << "x" << image.height << " {";
    for (size_t i = 0; i < image.pixels.size() && i < 64; ++i)
        *os << (i ? "," : "") << int(image.pixels[i]);
    *os << (image.pixels.size() > 64 ? ",...}" : "}");
}

namespace {

using Bytes = std::vector<uint8_t>;

void le16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void le32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A BITMAPINFOHEADER-family header of the given size; masks land in the header when it has room.
struct Header {
    // The size picks the header kind: 12 is the core header, 40 the info header, 56 the v3, 108
    // the v4 and 124 the v5 one.
    uint32_t size = 40;
    int32_t width = 1;
    // A negative height means the rows are stored top-down.
    int32_t height = 1;
    uint16_t bits = 32;
    uint32_t compression = 0;
    // Zero stands for a full table at the low depths, 256 entries at 8 bits.
    uint32_t colours_used = 0;
    // Red, green, blue and alpha, in that order.
    uint32_t masks[4] = {0, 0, 0, 0};
};

Bytes header(const Header& h) {
    Bytes b;
    le32(b, h.size);
    // The core header ends after 12 bytes: width and height take 16 bits each, and it has no
    // compression, colour count or masks.
    if (h.size == 12) {
        le16(b, static_cast<uint32_t>(h.width));
        le16(b, static_cast<uint32_t>(h.height));
        le16(b, 1);
        le16(b, h.bits);
        return b;
    }
    le32(b, static_cast<uint32_t>(h.width));
    le32(b, static_cast<uint32_t>(h.height));
    le16(b, 1);
    le16(b, h.bits);
    le32(b, h.compression);
    le32(b, 0);  // size image: never trusted
    le32(b, 0);
    le32(b, 0);
    le32(b, h.colours_used);
    le32(b, 0);
    // 40 bytes are written by now, so an info header gets no masks here and a test adds them after
    // it; from 56 bytes on all four fit.
    for (int i = 0; i < 4 && b.size() < h.size; ++i)
        le32(b, h.masks[i]);
    // Fills the rest of a v4 or v5 header with zeros, and brings an unsupported size such as 64 to
    // its declared length.
    b.resize(h.size, 0);
    return b;
}

Bytes words32(std::initializer_list<uint32_t> values) {
    Bytes b;
    for (uint32_t v : values)
        le32(b, v);
    return b;
}

Bytes words16(std::initializer_list<uint32_t> values) {
    Bytes b;
    for (uint32_t v : values)
        le16(b, v);
    return b;
}

Bytes first(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

RgbaImage rgba(uint32_t w, uint32_t h, Bytes pixels) { return RgbaImage{w, h, std::move(pixels)}; }

TEST(EncodeDibV5, ThreeByTwoIsByteExact) {
    // Each byte's value is its place in the buffer, so a swapped channel or row shows up at once.
    // The top-left pixel 1, 2, 3, 4 comes out as 3, 2, 1, 4 at the start of the last 12 bytes.
    RgbaImage image = rgba(3, 2, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,    // top row
                                  13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24});  // bottom row
    const Bytes expected = {
        // bV5Size, width 3, height 2, planes 1, 32 bits, BI_BITFIELDS, size image 24
        0x7C, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00,  //
        0x03, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00,
        // resolution, colours used, colours important
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        // red, green, blue, alpha masks
        0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF,
        // LCS_sRGB
        0x42, 0x47, 0x52, 0x73,
        // endpoints (36 bytes) and gammas (12 bytes)
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        // LCS_GM_IMAGES, profile data, profile size, reserved
        0x04, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        // pixels as BGRA, bottom row first
        15, 14, 13, 16, 19, 18, 17, 20, 23, 22, 21, 24,  //
        3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12};
    // The header's 124 bytes plus 3 x 2 pixels of 4 bytes; this guards the hand-written list
    // itself.
    ASSERT_EQ(expected.size(), 124u + 24u);
    auto encoded = encode_dibv5(image);
    ASSERT_TRUE(encoded.has_value());
    EXPECT_EQ(*encoded, expected);
}

TEST(EncodeDibV5, RoundTripsThroughTheDecoder) {
    for (auto [w, h] : {std::pair{1u, 1u}, std::pair{3u, 2u}, std::pair{5u, 7u}, std::pair{64u, 3u}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        RgbaImage image{w, h, Bytes(size_t{w} * h * 4)};
        // Gives neighbouring bytes and pixels different values: bytes 0 to 4 are 0, 37, 74, 111
        // and 149, and byte 7 would be 260, which the cast stores as 4.
        for (size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<uint8_t>(i * 37 + i / 4);
        auto encoded = encode_dibv5(image);
        ASSERT_TRUE(encoded.has_value());
        auto decoded = decode_dibv5(*encoded);
        ASSERT_TRUE(decoded.has_value()) << decoded.error();
        EXPECT_EQ(*decoded, image);
    }
}

TEST(EncodeDibV5, RefusesImagesTheHeaderCannotDescribe) {
    // The big images carry empty buffers, so nothing large is allocated. 0x10000 x 0x4000 x 4 is
    // exactly 2^32, one more than the 32-bit size field can hold.
    const RgbaImage cases[] = {
        rgba(0, 0, {}), rgba(2, 2, Bytes(15)),  // pixel buffer shorter than width x height x 4
        rgba(0x80000000u, 1, {}),               // width past a signed 32-bit field
        rgba(0x10000, 0x4000, {}),              // pixel size past 32 bits
    };
    for (const auto& image : cases) {
        auto encoded = encode_dibv5(image);
        ASSERT_FALSE(encoded.has_value());
        EXPECT_EQ(encoded.error(), clipboard_conversion_error());
    }
}

struct ValidCase {
    const char* name;
    Bytes data;
    RgbaImage expected;
};

// Rows are padded to 4 bytes: two 24-bit pixels take 6 bytes and fill 8. A positive height stores
// the bottom row first, so the second stored row of the first case comes out on top. Plain 32-bit
// data is opaque here unless the header carries the alpha mask; without colour masks beside it the
// bytes are read as BGRA.
TEST(DecodeDib, ReadsHeaderKindsDepthsAndOrientations) {
    // Fields narrower than 8 bits are widened to the full range: in 0x8410, red 16 of 31 becomes
    // 132 and green 32 of 63 becomes 130. Wider ones keep their top 8 bits, so the 10-bit 0x200
    // becomes 128 and 3 becomes 0, while a 2-bit alpha of 2 becomes 170. Palette indices are taken
    // from the high bits first: 0x01, 0xF0 gives 0, 1 and 15, and 15 is black because the table
    // has two entries.
    const ValidCase cases[] = {
        {"info 24-bit bottom-up, rows padded to 4 bytes",
         header({.width = 2, .height = 2, .bits = 24}) + Bytes{1, 2, 3, 4, 5, 6, 0, 0,      // bottom row: BGR BGR pad
                                                               7, 8, 9, 10, 11, 12, 0, 0},  // top row
         rgba(2, 2, {9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255})},
        {"info 24-bit top-down", header({.width = 1, .height = -2, .bits = 24}) + Bytes{1, 2, 3, 0, 4, 5, 6, 0},
         rgba(1, 2, {3, 2, 1, 255, 6, 5, 4, 255})},
        {"info 32-bit BI_RGB ignores the fourth byte", header({.width = 1, .height = 1}) + Bytes{10, 20, 30, 40},
         rgba(1, 1, {30, 20, 10, 255})},
        {"v5 32-bit BI_RGB with alpha mask 0xFF000000 and no colour masks keeps alpha",
         header({.size = 124, .width = 1, .height = 1, .masks = {0, 0, 0, 0xFF000000}}) + Bytes{10, 20, 30, 40},
         rgba(1, 1, {30, 20, 10, 40})},
        {"v5 32-bit BI_RGB with alpha mask 0xFF000000 uses its colour masks",
         header({.size = 124, .width = 1, .height = 1, .masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}}) +
             Bytes{10, 20, 30, 40},
         rgba(1, 1, {10, 20, 30, 40})},
        {"v5 32-bit BI_RGB without the alpha mask is opaque",
         header({.size = 124, .width = 1, .height = 1}) + Bytes{10, 20, 30, 40}, rgba(1, 1, {30, 20, 10, 255})},
        {"v3 (56) 32-bit BI_RGB with alpha mask keeps alpha",
         header({.size = 56, .width = 1, .height = 1, .masks = {0, 0, 0, 0xFF000000}}) + Bytes{10, 20, 30, 40},
         rgba(1, 1, {30, 20, 10, 40})},
        {"info BI_BITFIELDS 16-bit 565, masks after the header, 3 pixels padded",
         header({.width = 3, .height = 1, .bits = 16, .compression = 3}) + words32({0xF800, 0x07E0, 0x001F}) +
             words16({0xF800, 0x07E0, 0x8410, 0}),
         rgba(3, 1, {255, 0, 0, 255, 0, 255, 0, 255, 132, 130, 132, 255})},
        {"info BI_RGB 16-bit is 555", header({.width = 2, .height = 1, .bits = 16}) + words16({0x7C00, 0x03FF}),
         rgba(2, 1, {255, 0, 0, 255, 0, 255, 255, 255})},
        {"info BI_ALPHABITFIELDS 32-bit, four masks after the header",
         header({.width = 1, .height = 1, .compression = 6}) +
             words32({0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}) + Bytes{1, 2, 3, 4},
         rgba(1, 1, {1, 2, 3, 4})},
        {"v4 BI_BITFIELDS 32-bit RGBA byte order with alpha",
         header({.size = 108,
                 .width = 1,
                 .height = 1,
                 .compression = 3,
                 .masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}}) +
             Bytes{1, 2, 3, 4},
         rgba(1, 1, {1, 2, 3, 4})},
        {"v5 BI_BITFIELDS 2-10-10-10 keeps the top 8 bits, 2-bit alpha widened",
         header({.size = 124,
                 .width = 1,
                 .height = 1,
                 .compression = 3,
                 .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}}) +
             words32({(0x3FFu << 20) | (0x200u << 10) | 0x003u | (2u << 30)}),
         rgba(1, 1, {255, 128, 0, 170})},
        {"v5 BI_BITFIELDS without alpha mask is opaque",
         header({.size = 124, .width = 1, .height = 1, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF, 0}}) +
             Bytes{1, 2, 3, 0},
         rgba(1, 1, {3, 2, 1, 255})},
        {"core header 24-bit",
         header({.size = 12, .width = 1, .height = 2, .bits = 24}) + Bytes{1, 2, 3, 0, 4, 5, 6, 0},
         rgba(1, 2, {6, 5, 4, 255, 3, 2, 1, 255})},
        {"core header 1-bit with an RGB triple palette",
         header({.size = 12, .width = 3, .height = 1, .bits = 1}) + Bytes{0, 0, 0, 255, 255, 255} +
             Bytes{0b10100000, 0, 0, 0},
         rgba(3, 1, {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255})},
        {"info 4-bit with a short colour table; indices past it are black",
         header({.width = 3, .height = 1, .bits = 4, .colours_used = 2}) + Bytes{10, 20, 30, 0, 40, 50, 60, 0} +
             Bytes{0x01, 0xF0, 0, 0},
         rgba(3, 1, {30, 20, 10, 255, 60, 50, 40, 255, 0, 0, 0, 255})},
        {"info 8-bit top-down",
         header({.width = 2, .height = -2, .bits = 8, .colours_used = 2}) + Bytes{0, 0, 0, 0, 255, 255, 255, 0} +
             Bytes{0, 1, 0, 0, 1, 0, 0, 0},
         rgba(2, 2, {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255})},
        {"info 32-bit with an optimisation colour table before the pixels",
         header({.width = 1, .height = 1, .colours_used = 1}) + Bytes{9, 9, 9, 9} + Bytes{10, 20, 30, 40},
         rgba(1, 1, {30, 20, 10, 255})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // decode_dib finds the pixels itself, past the masks and the colour table, even the unused
        // table of a 32-bit image.
        auto decoded = decode_dib(c.data);
        ASSERT_TRUE(decoded.has_value()) << decoded.error();
        EXPECT_EQ(*decoded, c.expected);
    }
}

TEST(DecodeBmp, UsesTheFileHeadersPixelOffset) {
    // Two bytes of gap between the header and the pixels, as some writers align the pixel array.
    Bytes dib = header({.width = 1, .height = 1, .bits = 24}) + Bytes{0xEE, 0xEE} + Bytes{1, 2, 3, 0};
    Bytes file = {'B', 'M'};
    le32(file, static_cast<uint32_t>(14 + dib.size()));
    le32(file, 0);
    // The offset is 56 where the headers alone end at 54. A decoder that worked out the pixel
    // start itself would read the 0xEE bytes as blue and green.
    le32(file, 14 + 40 + 2);
    auto decoded = decode_bmp(file + dib);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(*decoded, rgba(1, 1, {3, 2, 1, 255}));
}

struct HostileCase {
    const char* name;
    Bytes data;
    const char* error;  // a part of the expected error text
};

TEST(DecodeDib, RefusesHostileHeadersCleanly) {
    // The row case needs 2 x 8 = 16 bytes and gets 15. The most negative height has no positive
    // counterpart in 32 bits, and 0x40000000 table entries of 4 bytes come to 2^32, which wraps to
    // 0 in 32 bits, so the decoder needs wider arithmetic for both. Three masks take 12 bytes,
    // which the 8 bytes in the cut-off case cannot hold.
    const HostileCase cases[] = {
        {"empty", {}, "too short for a header"},
        {"three bytes", {40, 0, 0}, "too short for a header"},
        {"unknown header size", header({.size = 64}), "header size 64 is not supported"},
        {"header longer than the data", first(header({.size = 124}), 60), "shorter than its 124-byte header"},
        {"zero width", header({.width = 0}) + Bytes(4), "width 0 is not positive"},
        {"negative width", header({.width = -1}) + Bytes(4), "width -1 is not positive"},
        {"zero height", header({.height = 0}) + Bytes(4), "height is 0"},
        {"most negative height", header({.height = INT32_MIN}) + Bytes(64), "bytes follow"},
        {"huge image, tiny data", header({.width = INT32_MAX, .height = INT32_MAX}) + Bytes(16), "bytes follow"},
        {"one byte short of the last row", header({.width = 2, .height = 2, .bits = 24}) + Bytes(15), "bytes follow"},
        {"run-length encoded", header({.bits = 8, .compression = 1}) + Bytes(8), "run-length"},
        {"embedded png", header({.compression = 5}) + Bytes(8), "jpeg or png"},
        {"unknown compression", header({.compression = 99}) + Bytes(8), "compression 99"},
        {"bit count 0", header({.bits = 0}) + Bytes(8), "bit count 0"},
        {"bit count 2", header({.bits = 2}) + Bytes(8), "bit count 2"},
        {"bit count 64", header({.bits = 64}) + Bytes(8), "bit count 64"},
        {"bit fields at 24 bits", header({.bits = 24, .compression = 3}) + Bytes(16), "24 bits per pixel"},
        {"masks cut off after the header", header({.compression = 3}) + Bytes(8), "too short for its colour masks"},
        {"mask with a hole", header({.compression = 3}) + words32({0x00FF00FF, 0xFF00, 0xFF}) + Bytes(4),
         "not contiguous"},
        {"16-bit mask beyond 16 bits",
         header({.bits = 16, .compression = 3}) + words32({0x1F0000, 0x7E0, 0x1F}) + Bytes(4), "exceed 16 bits"},
        {"colour table past the data", header({.bits = 8, .colours_used = 0xFFFFFFFF}) + Bytes(16),
         "colour table of 4294967295 entries"},
        {"full 8-bit table missing", header({.bits = 8}) + Bytes(16), "colour table of 256 entries"},
        {"optimisation table past the data", header({.colours_used = 0x40000000}) + Bytes(4), "colour table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decode_dib(c.data);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_NE(decoded.error().find(c.error), std::string::npos) << decoded.error();
    }
}

TEST(DecodeDibV5, RefusesDataShorterThanTheV5HeaderWithTheClipboardText) {
    Bytes full = header({.size = 124}) + Bytes(4);
    // The header still declares 124 bytes in the longer cuts; even 40 bytes, a whole info header
    // in length, must not be read as one.
    for (size_t size : {0, 4, 40, 123}) {
        auto decoded = decode_dibv5(std::span(full).first(size));
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error(),
                  "When reading the DIBV5 data, it contained fewer bytes than the BITMAPV5HEADER size. This is "
                  "invalid.");
    }
    // The uncut block decodes, so the refusals above come from the cut alone.
    EXPECT_TRUE(decode_dibv5(full).has_value());
}

TEST(DecodeBmp, RefusesHostileFileHeaders) {
    Bytes dib = header({.width = 1, .height = 1, .bits = 24}) + Bytes{1, 2, 3, 0};
    // Builds a complete file around the same bitmap and varies just the pixel offset; the size
    // field stays 0 and the cases still expect the offset to be reported.
    auto file = [&](uint32_t offset) {
        Bytes f = {'B', 'M'};
        le32(f, 0);
        le32(f, 0);
        le32(f, offset);
        return f + dib;
    };
    // The bitmap is 44 bytes, 40 of header and 4 of pixels, so the file has 58. An offset of 56
    // leaves 2 of the 4 bytes the row needs, and 34 falls before the header ends at 54. The first
    // case has the full 14 bytes of a file header, so the wrong signature alone is at fault.
    const HostileCase cases[] = {
        {"not a bmp", Bytes{'P', 'K'} + Bytes(12) + dib, "not a bmp file"},
        {"shorter than the file header", Bytes{'B', 'M', 0, 0}, "not a bmp file"},
        {"offset inside the file header", file(4), "inside the file header"},
        {"offset inside the bitmap header", file(14 + 20), "inside the header"},
        {"offset past the data", file(0xFFFFFFF0), "past the data"},
        {"offset leaves too few bytes", file(14 + 40 + 2), "bytes follow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decode_bmp(c.data);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_NE(decoded.error().find(c.error), std::string::npos) << decoded.error();
    }
}

}  // namespace
}  // namespace vornic
