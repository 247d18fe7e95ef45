#include <gtest/gtest.h>

#include "clipboard/clipboard_png.hpp"
#include "clipboard/clipboard_texts.hpp"
#include "clipboard/dib.hpp"
#include "clipboard/dropfiles.hpp"
#include "fakes/temp_dir.hpp"
#include "image/png.hpp"
#include "text/utf16.hpp"
#include "text/utf8_path.hpp"
#include "win_clipboard_writer.hpp"
#include "win_test_support.hpp"

namespace vornic::testing {
namespace {

// Expected content of CF_UNICODETEXT: each unit low byte first, then a two-byte NUL. An empty
// string therefore gives 00 00, not an empty block.
std::vector<uint8_t> utf16_bytes_with_nul(const std::string& utf8) {
    const std::u16string units = utf8_to_utf16(utf8);
    std::vector<uint8_t> bytes;
    for (char16_t u : units) {
        bytes.push_back(uint8_t(u & 0xFF));
        bytes.push_back(uint8_t(u >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// A clipboard block as another program reads it: the written bytes, then at most the zero padding that
// the system may add to a global memory block.
::testing::AssertionResult block_holds(const std::vector<uint8_t>& block, const std::vector<uint8_t>& expected) {
    // Expected bytes 61 00 00 00 match a block that has four more zero bytes, but not one that
    // ends after 61 00 or one with other data behind the NUL.
    if (block.size() < expected.size())
        return ::testing::AssertionFailure() << "block of " << block.size() << " bytes, expected " << expected.size();
    for (size_t i = 0; i < expected.size(); ++i)
        if (block[i] != expected[i])
            return ::testing::AssertionFailure() << "first difference at byte " << i << " of " << expected.size();
    for (size_t i = expected.size(); i < block.size(); ++i)
        if (block[i] != 0) return ::testing::AssertionFailure() << "non-zero byte " << i << " after the data";
    return ::testing::AssertionSuccess();
}

struct WriterFixture : ::testing::Test {
    RecordingSleeper sleeper;
    WinClipboardWriter writer{sleeper};
    TempDir dir;
    std::filesystem::path dump_dir = dir / "dump";
};

TEST_F(WriterFixture, TextReadsBackUnitForUnitInAnotherProgram) {
    // The empty string is written too: it leaves a format that holds one NUL, not a cleared
    // clipboard.
    for (const std::string& text :
         {std::string("line one\r\nline two\n\ttabbed \xc3\xbc \xf0\x9f\x98\x80 end"), std::string()}) {
        ASSERT_TRUE(writer.write_text(text));
        auto dump = dump_clipboard(dump_dir, L"13");
        ASSERT_TRUE(dump);
        // Checked first because data[...] would add an empty block for a missing name.
        ASSERT_TRUE(dump->data.contains("CF_UNICODETEXT"));
        EXPECT_TRUE(block_holds(dump->data["CF_UNICODETEXT"], utf16_bytes_with_nul(text))) << text;
    }
    EXPECT_TRUE(sleeper.take().empty());
}

TEST_F(WriterFixture, TextReplacesAnImage) {
    ASSERT_TRUE(writer.write_image(RgbaImage{1, 1, {1, 2, 3, 255}}));
    ASSERT_TRUE(writer.write_text("after the image"));
    auto dump = dump_clipboard(dump_dir, L"13");
    ASSERT_TRUE(dump);
    EXPECT_TRUE(dump->has("CF_UNICODETEXT"));
    // PNG and CF_DIBV5 are the formats that write_image sets.
    EXPECT_FALSE(dump->has("PNG"));
    EXPECT_FALSE(dump->has("CF_DIBV5"));
}

struct FilesFixture : WriterFixture {
    void SetUp() override {
        // Names beyond ASCII and the Basic Multilingual Plane, a folder, and a path longer than MAX_PATH.
        root = dir / "files";
        std::filesystem::create_directories(root);
        unicode_file = root / path_from_utf8(
                                  "\xc3\x9cn\xc3\xaf"
                                  "c\xc3\xb6"
                                  "d\xc3\xa9 \xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb \xf0\x9f\x98\x80.txt");
        folder = root / "A Folder";
        std::filesystem::path deep = root;
        // Each level adds a separator and 40 equal letters, 41 units, so at most eight levels (a
        // to h) are needed to reach 300. Every single name stays below the usual limit of 255
        // units; only the whole path is too long for MAX_PATH, which is 260.
        for (int i = 0; deep.wstring().size() < 300; ++i)
            deep /= std::wstring(40, wchar_t(L'a' + i));
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(deep);
        long_file = deep / "long.txt";
        for (const auto& f : {unicode_file, long_file})
            write_bytes(f, {'x'});
        ASSERT_GT(long_file.wstring().size(), size_t(MAX_PATH));
    }
    std::filesystem::path root, unicode_file, folder, long_file;
};

// wchar_t is a 16-bit UTF-16 unit on Windows, so copying unit by unit is enough.
std::u16string u16(const std::filesystem::path& p) {
    const std::wstring w = p.wstring();
    return std::u16string(w.begin(), w.end());
}

TEST_F(FilesFixture, AListReadsBackAsTheResolvedPathsWithoutTheMissingOnes) {
    ASSERT_TRUE(
        writer.write_files({path_to_utf8(unicode_file), path_to_utf8(root / "gone.txt"), path_to_utf8(folder)}));
    auto dump = dump_clipboard(dump_dir, L"15");
    ASSERT_TRUE(dump);
    // gone.txt was never created and is left out; the other two keep their order, and a folder is
    // listed like a file.
    const auto expected = build_dropfiles_utf16(std::vector<std::u16string>{u16(unicode_file), u16(folder)});
    ASSERT_TRUE(expected);
    ASSERT_TRUE(dump->data.contains("CF_HDROP"));
    EXPECT_TRUE(block_holds(dump->data["CF_HDROP"], *expected));
}

TEST_F(FilesFixture, APathLongerThanMaxPathIsWrittenInFull) {
    if (running_under_wine()) GTEST_SKIP() << "wine's GetFinalPathNameByHandleW fails on paths longer than MAX_PATH";
    ASSERT_TRUE(writer.write_files({path_to_utf8(long_file), path_to_utf8(unicode_file)}));
    auto dump = dump_clipboard(dump_dir, L"15");
    ASSERT_TRUE(dump);
    const auto expected = build_dropfiles_utf16(std::vector<std::u16string>{u16(long_file), u16(unicode_file)});
    EXPECT_TRUE(block_holds(dump->data["CF_HDROP"], *expected));
}

TEST_F(FilesFixture, PathsAreWrittenInTheirFinalForm) {
    // Another letter case and forward slashes name the same file; the list names it as it is stored.
    std::wstring odd = unicode_file.wstring();
    for (auto& c : odd)
        c = c == L'\\' ? L'/' : wchar_t(towupper(c));
    ASSERT_TRUE(writer.write_files({path_to_utf8(std::filesystem::path(odd))}));
    auto dump = dump_clipboard(dump_dir, L"15");
    ASSERT_TRUE(dump);
    // The expected list uses the name as SetUp created it, not the spelling passed in.
    const auto expected = build_dropfiles_utf16(std::vector<std::u16string>{u16(unicode_file)});
    EXPECT_TRUE(block_holds(dump->data["CF_HDROP"], *expected));
}

TEST_F(FilesFixture, AListOfMissingFilesIsAConversionFailure) {
    ASSERT_TRUE(writer.write_text("kept"));
    auto result = writer.write_files({path_to_utf8(root / "gone.txt"), path_to_utf8(root / "also gone")});
    ASSERT_FALSE(result);
    // One missing path is dropped from a list, but when no path is left there is nothing to write
    // and the call fails.
    EXPECT_EQ(result.error(), clipboard_conversion_error());
    auto dump = dump_clipboard(dump_dir, L"13");
    ASSERT_TRUE(dump);
    EXPECT_TRUE(block_holds(dump->data["CF_UNICODETEXT"], utf16_bytes_with_nul("kept")));
}

TEST_F(FilesFixture, AListReplacesTheTextOfAnEarlierCopy) {
    ASSERT_TRUE(writer.write_text("stale text"));
    ASSERT_TRUE(writer.write_files({path_to_utf8(unicode_file)}));
    auto dump = dump_clipboard(dump_dir, L"15");
    ASSERT_TRUE(dump);
    EXPECT_TRUE(dump->has("CF_HDROP"));
    EXPECT_FALSE(dump->has("CF_UNICODETEXT"));
    // Windows derives CF_TEXT from CF_UNICODETEXT, so it has to be gone as well.
    EXPECT_FALSE(dump->has("CF_TEXT"));
}

RgbaImage gradient(uint32_t width, uint32_t height) {
    RgbaImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Colours wrap at 256, so x = 300 gives red 44. Alpha runs from 255 down to 192 and
            // starts again: x = 100, y = 30 gives 255 - 130 % 64 = 253.
            uint8_t* p = &image.pixels[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x ^ y);
            p[3] = uint8_t(255 - (x + y) % 64);
        }
    return image;
}

TEST_F(WriterFixture, AFourKImageReadsBackAsPngAndDibV5ByteForByte) {
    const RgbaImage image = gradient(3840, 2160);
    ASSERT_TRUE(writer.write_image(image));
    auto dump = dump_clipboard(dump_dir, L"PNG,17");
    ASSERT_TRUE(dump);
    // The image is encoded again here for comparison, so the encoders must give the same bytes for
    // the same input. The block read back may have padding behind the PNG, which is why only its
    // first png->size() bytes are decoded below.
    const auto png = encode_clipboard_png(image);
    const auto dib = encode_dibv5(image);
    ASSERT_TRUE(png && dib);
    ASSERT_TRUE(dump->data.contains("PNG"));
    ASSERT_TRUE(dump->data.contains("CF_DIBV5"));
    EXPECT_TRUE(block_holds(dump->data["PNG"], *png));
    EXPECT_TRUE(block_holds(dump->data["CF_DIBV5"], *dib));
    // The PNG that another program reads is the picture.
    auto decoded = decode_png(std::span(dump->data["PNG"]).first(png->size()));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == image);
}

TEST_F(WriterFixture, ASmallImageIsStoredBottomRowFirst) {
    const RgbaImage image{
        3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}};
    ASSERT_TRUE(writer.write_image(image));
    auto dump = dump_clipboard(dump_dir, L"17");
    ASSERT_TRUE(dump);
    const auto& dib = dump->data["CF_DIBV5"];
    // A 124-byte header and two rows of 3 x 4 = 12 bytes. At four bytes per pixel a row needs no
    // padding, so the second stored row starts at 136.
    ASSERT_GE(dib.size(), 124u + 24u);
    // First stored row: the bottom row (13..24) as BGRA.
    EXPECT_EQ(std::vector<uint8_t>(dib.begin() + 124, dib.begin() + 136),
              (std::vector<uint8_t>{15, 14, 13, 16, 19, 18, 17, 20, 23, 22, 21, 24}));
}

TEST_F(WriterFixture, AnImageThatCannotBeEncodedLeavesTheClipboardAlone) {
    ASSERT_TRUE(writer.write_text("still here"));
    // A 2 x 2 image needs 16 bytes of pixels and gets 3. The writer has to find that out before it
    // empties the clipboard, or the text would be lost.
    auto result = writer.write_image(RgbaImage{2, 2, {1, 2, 3}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), AppError::Kind::ClipboardWrite);
    auto dump = dump_clipboard(dump_dir, L"13");
    ASSERT_TRUE(dump);
    EXPECT_TRUE(block_holds(dump->data["CF_UNICODETEXT"], utf16_bytes_with_nul("still here")));
}

TEST_F(WriterFixture, EveryWriteIsBusyWhileAnotherProgramHoldsTheClipboard) {
    Helper holder({L"busy"});
    ASSERT_TRUE(holder.is_ready());
    EXPECT_EQ(writer.write_text("x").error(), AppError::clipboard_busy());
    EXPECT_EQ(sleeper.take(), (std::vector<int64_t>{5, 5, 5, 5, 5}));
    // An existing folder, so that the error comes from the held clipboard and not from a missing
    // path.
    EXPECT_EQ(writer.write_files({"C:\\windows"}).error(), AppError::clipboard_busy());
    EXPECT_EQ(writer.write_image(RgbaImage{1, 1, {1, 2, 3, 4}}).error(), AppError::clipboard_busy());
    holder.finish();
    // The earlier failures leave the writer usable once the holder has let go.
    EXPECT_TRUE(writer.write_text("x"));
}

}  // namespace
}  // namespace vornic::testing
