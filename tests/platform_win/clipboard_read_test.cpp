#include <gtest/gtest.h>

#include "clipboard/dropfiles.hpp"
#include "fakes/temp_dir.hpp"
#include "image/png.hpp"
#include "win_clipboard_reader.hpp"
#include "win_test_support.hpp"

namespace vornic::testing {
namespace {

// Splits each unit into its low byte and then its high byte, so U+00E9 becomes E9 00. No
// terminator is added; a case that needs one carries it in its units.
std::vector<uint8_t> utf16_block(const std::u16string& units) {
    std::vector<uint8_t> bytes;
    for (char16_t u : units) {
        bytes.push_back(uint8_t(u & 0xFF));
        bytes.push_back(uint8_t(u >> 8));
    }
    return bytes;
}

// Puts formats on the clipboard from the helper process and waits until it is done.
void helper_sets(const std::vector<std::wstring>& formats) {
    std::vector<std::wstring> args{L"set"};
    for (const auto& f : formats)
        args.insert(args.end(), {L"--format", f});
    ASSERT_EQ(run_helper(args), 0u);
}

struct ReaderFixture : ::testing::Test {
    RecordingSleeper sleeper;
    WinClipboardReader reader{sleeper};
    TempDir dir;
};

struct TextCase {
    const char* name;
    std::u16string units;  // the block another program puts on the clipboard
    std::string expected;
};

class ReadText : public ReaderFixture, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ReadText, ComesBackAsUtf8UpToTheFirstNul) {
    helper_sets({L"13=hex:" + hex_of(utf16_block(GetParam().units))});
    auto text = reader.read_text();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, GetParam().expected);
    // Nothing was busy, so the open never waited.
    EXPECT_TRUE(sleeper.take().empty());
}

// The explicit length 8 in CutAtTheFirstNul keeps the units behind the first NUL, where the
// constructor without a length would stop. In UnpairedSurrogates each lone surrogate comes back as
// EF BF BD, the UTF-8 form of U+FFFD. Its literals are split before "b" because b is a hex digit
// and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ReadText,
    ::testing::Values(TextCase{"Ascii", std::u16string(u"hello\r\nworld") + u'\0', "hello\r\nworld"},
                      TextCase{"BeyondTheBasicPlane", std::u16string(u"caf\u00e9 \U0001F600") + u'\0',
                               "caf\xc3\xa9 \xf0\x9f\x98\x80"},
                      TextCase{"CutAtTheFirstNul", std::u16string(u"one\0two\0", 8), "one"},
                      TextCase{"UnpairedSurrogates",
                               std::u16string(u"a\xD800"
                                              u"b\xDC00",
                                              4) +
                                   u'\0',
                               "a\xef\xbf\xbd"
                               "b\xef\xbf\xbd"},
                      TextCase{"EmptyText", std::u16string(1, u'\0'), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderFixture, AnEmptyClipboardHasNothingInAnyFormat) {
    helper_sets({});
    EXPECT_EQ(reader.read_text().error(), ClipboardReadError::NotAvailable);
    EXPECT_EQ(reader.read_files().error(), ClipboardReadError::NotAvailable);
    EXPECT_EQ(reader.read_image(kNoImageLimit).error(), ClipboardReadError::NotAvailable);
}

TEST_F(ReaderFixture, ABusyClipboardIsTriedSixTimesFiveMillisecondsApart) {
    Helper holder({L"busy"});
    ASSERT_TRUE(holder.is_ready());
    EXPECT_EQ(reader.read_text().error(), ClipboardReadError::Busy);
    EXPECT_EQ(sleeper.take(), (std::vector<int64_t>{5, 5, 5, 5, 5}));
    EXPECT_EQ(reader.read_files().error(), ClipboardReadError::Busy);
    EXPECT_EQ(reader.read_image(kNoImageLimit).error(), ClipboardReadError::Busy);
    holder.finish();
    helper_sets({L"13=text:free again"});
    EXPECT_EQ(reader.read_text().value(), "free again");
}

TEST_F(ReaderFixture, FileListsComeBackInOrderAsUtf8) {
    // The second name needs a surrogate pair. The third holds a lone surrogate, which comes back
    // as U+FFFD instead of making the whole list fail.
    const std::vector<std::u16string> paths{u"C:\\plain\\file.txt",
                                            u"C:\\\u00dcn\u00efc\u00f6d\u00e9\\\u0444\u0430\u0439\u043b \U0001F600.png",
                                            std::u16string(u"C:\\broken\\x") + char16_t(0xD800) + u".bin"};
    const auto block = build_dropfiles_utf16(paths);
    ASSERT_TRUE(block);
    helper_sets({L"15=hex:" + hex_of(*block)});
    auto files = reader.read_files();
    ASSERT_TRUE(files);
    EXPECT_EQ(*files, (std::vector<std::string>{"C:\\plain\\file.txt",
                                                "C:\\\xc3\x9cn\xc3\xaf"
                                                "c\xc3\xb6"
                                                "d\xc3\xa9\\\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb \xf0\x9f\x98\x80.png",
                                                "C:\\broken\\x\xef\xbf\xbd.bin"}));
}

TEST_F(ReaderFixture, ANarrowFileListIsRead) {
    // A 20-byte DROPFILES header: the first field, pFiles, says that the names start at offset 20,
    // and the last, fWide, is 0, so they are single-byte characters.
    std::vector<uint8_t> block{20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (std::string name : {"C:\\a.txt", "D:\\dir\\b.txt"}) {
        block.insert(block.end(), name.begin(), name.end());
        block.push_back(0);
    }
    // Each name has its own NUL; this extra one ends the list.
    block.push_back(0);
    helper_sets({L"15=hex:" + hex_of(block)});
    EXPECT_EQ(reader.read_files().value(), (std::vector<std::string>{"C:\\a.txt", "D:\\dir\\b.txt"}));
}

TEST_F(ReaderFixture, AFileListWhoseNamesLieOutsideItsBlockIsNotRead) {
    // pFiles points past the end of the 24-byte block.
    std::vector<uint8_t> block{200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0};
    helper_sets({L"15=hex:" + hex_of(block)});
    EXPECT_EQ(reader.read_files().error(), ClipboardReadError::NotAvailable);
}

// A 2 x 2 image whose pixels tell the rows and channels apart.
RgbaImage sample_image(bool with_alpha) {
    // Pixels are R, G, B, A with the top row first, so the top left pixel is 10, 20, 30 with alpha
    // 200. Without alpha every fourth byte becomes 255, the result expected for a header that has
    // no alpha mask.
    RgbaImage image{2, 2, {10, 20, 30, 200, 40, 50, 60, 150, 70, 80, 90, 100, 100, 110, 120, 50}};
    if (!with_alpha)
        for (size_t i = 3; i < image.pixels.size(); i += 4)
            image.pixels[i] = 255;
    return image;
}

void put_u16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// A bottom-up packed DIB of the sample image with the given header size: 24 bits per pixel for the
// 12-byte core header and for plain 40-byte headers, 32-bit bit fields (with an alpha mask from the
// 56-byte header on) otherwise.
std::vector<uint8_t> sample_dib(uint32_t header_size, bool bitfields) {
    // The sample's alpha goes into 32-bit pixels even when the header has no alpha mask, so those
    // cases also show that the reader ignores the fourth byte.
    const RgbaImage image = sample_image(true);
    const uint16_t bits = bitfields ? 32 : 24;
    // DIB rows are padded to a multiple of four bytes: two pixels at 24 bits take 6 bytes and are
    // stored in 8.
    const size_t stride = (size_t(image.width) * bits / 8 + 3) & ~size_t(3);
    // A 40-byte header has no mask fields, so its three masks follow it as 12 extra bytes. From 52
    // bytes on they are part of the header, at the same offset 40.
    const size_t masks = header_size == 40 && bitfields ? 12 : 0;
    std::vector<uint8_t> dib(header_size + masks, 0);
    put_u32(dib, 0, header_size);
    if (header_size == 12) {
        put_u16(dib, 4, uint16_t(image.width));
        put_u16(dib, 6, uint16_t(image.height));
        put_u16(dib, 8, 1);
        put_u16(dib, 10, bits);
    } else {
        put_u32(dib, 4, image.width);
        put_u32(dib, 8, image.height);
        put_u16(dib, 12, 1);
        put_u16(dib, 14, bits);
        // 3 is BI_BITFIELDS and 0 is BI_RGB.
        put_u32(dib, 16, bitfields ? 3 : 0);
        put_u32(dib, 20, uint32_t(stride * image.height));
        if (bitfields) {
            put_u32(dib, 40, 0x00FF0000);
            put_u32(dib, 44, 0x0000FF00);
            put_u32(dib, 48, 0x000000FF);
            // With a 40-byte or 52-byte header the buffer ends at offset 52 here, so writing the
            // alpha mask would run past it.
            if (header_size >= 56) put_u32(dib, 52, 0xFF000000);
        }
        if (header_size >= 108) put_u32(dib, 56, 0x73524742);  // LCS_sRGB
    }
    // Counts from height - 1 down to 0; the comparison uses the value before the decrement, so the
    // unsigned row does not wrap inside the loop.
    for (uint32_t row = image.height; row-- > 0;) {
        std::vector<uint8_t> line(stride, 0);
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.pixels[(size_t(row) * image.width + x) * 4];
            uint8_t* q = &line[size_t(x) * bits / 8];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            if (bits == 32) q[3] = p[3];
        }
        dib.insert(dib.end(), line.begin(), line.end());
    }
    return dib;
}

struct DibCase {
    const char* name;
    uint32_t header_size;
    bool bitfields;
    // True only where the header carries an alpha mask; otherwise the pixels are expected back
    // opaque.
    bool keeps_alpha;
};

class ReadDib : public ReaderFixture, public ::testing::WithParamInterface<DibCase> {};

TEST_P(ReadDib, DecodesToTheSamePixelsTopRowFirst) {
    const auto path = dir / "image.dib";
    write_bytes(path, sample_dib(GetParam().header_size, GetParam().bitfields));
    helper_sets({L"8=@" + path.wstring()});
    auto image = reader.read_image(kNoImageLimit);
    ASSERT_TRUE(image) << int(image.error().kind);
    EXPECT_EQ(*image, sample_image(GetParam().keeps_alpha));
}

INSTANTIATE_TEST_SUITE_P(HeaderSizes, ReadDib,
                         ::testing::Values(DibCase{"Core12", 12, false, false}, DibCase{"Info40", 40, false, false},
                                           DibCase{"Info40BitFields", 40, true, false},
                                           DibCase{"V2Header52", 52, true, false},
                                           DibCase{"V3Header56", 56, true, true},
                                           DibCase{"V4Header108", 108, true, true},
                                           DibCase{"V5Header124", 124, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderFixture, APngIsPreferredToTheBitmapOfTheSameCopy) {
    const RgbaImage image = sample_image(true);
    const auto png = encode_png(image);
    ASSERT_TRUE(png);
    write_bytes(dir / "image.png", *png);
    write_bytes(dir / "other.dib", sample_dib(40, false));
    helper_sets({L"PNG=@" + (dir / "image.png").wstring(), L"8=@" + (dir / "other.dib").wstring()});
    EXPECT_EQ(reader.read_image(kNoImageLimit).value(), image);
}

TEST_F(ReaderFixture, APngThatDoesNotDecodeIsNotReplacedByTheBitmap) {
    write_bytes(dir / "other.dib", sample_dib(40, false));
    helper_sets({L"PNG=hex:89504e470d0a1a0a0000", L"8=@" + (dir / "other.dib").wstring()});
    EXPECT_EQ(reader.read_image(kNoImageLimit).error(), ClipboardReadError::ConversionFailed);
}

TEST_F(ReaderFixture, ADibV5ShorterThanItsHeaderIsNotAnImage) {
    helper_sets({L"17=hex:7c000000020000000200000001002000"});
    EXPECT_EQ(reader.read_image(kNoImageLimit).error(), ClipboardReadError::ConversionFailed);
}

}  // namespace
}  // namespace vornic::testing
