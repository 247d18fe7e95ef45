/*
 * Pins down which bytes go into a clip's hash by comparing it with the b3sum tool run on a
 * hand-built input. That input is a kind tag ending in a NUL, followed by the content in a fixed
 * form. A second test needs no tool and checks which clips count as the same.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "fakes/temp_dir.hpp"
#include "history/clip_hash.hpp"

namespace vornic {
namespace {

// BLAKE3 of the bytes as the reference tool computes it.
std::string b3sum(const std::string& bytes) {
    testing::TempDir dir;
    auto file = dir / "input";
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the command reads them.
    std::ofstream(file, std::ios::binary) << bytes;
    std::string cmd = "b3sum --no-names '" + file.string() + "'";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return "popen failed";
    char buf[128] = {};
    // No output, as when the tool is not installed, gives an empty string, which the test takes as
    // its sign to skip.
    std::string out = fgets(buf, sizeof buf, pipe) ? buf : "";
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Takes the length explicitly because the literals contain NUL bytes, where a plain conversion
// would stop.
std::string s(const char* bytes, size_t n) { return std::string(bytes, n); }

TEST(ClipHash, MatchesTheReferenceOverPrefixAndNormalisedContent) {
    if (b3sum("").empty()) GTEST_SKIP() << "b3sum cannot be run here: the comparison with it is skipped";
    std::string pixels = "\x01\x02\x03\x04\xff\x00\x7f\x80";
    RgbaImage image{2, 1, std::vector<uint8_t>(pixels.begin(), pixels.end())};
    RgbaImage wide{0x01020304, 0x0a0b0c0d, {}};
    std::string long_text(5000, 'q');
    // The CR LF pair deep inside the text must shrink to one LF, so 5000 bytes are hashed as 4999.
    long_text[1234] = '\r';
    long_text[1235] = '\n';
    std::string long_normalised = long_text.substr(0, 1234) + "\n" + long_text.substr(1236);

    struct Case {
        const char* name;
        ClipContent content;
        std::string fed;
    };
    // The image header is 14 bytes: 6 for the tag with its NUL, then 4 each for width and height,
    // lowest byte first, so 0x01020304 is fed as 04 03 02 01. File paths are joined by a line
    // feed.
    const std::vector<Case> cases = {
        {"empty text", ClipText{""}, s("text\0", 5)},
        {"crlf text", ClipText{"a\r\nb\r\n"}, s("text\0a\nb\n", 9)},
        {"lone cr stays", ClipText{"a\rb\n\r"}, s("text\0a\rb\n\r", 10)},
        {"crlf across a long text", ClipText{long_text}, s("text\0", 5) + long_normalised},
        {"files", ClipFiles{{"C:\\a", "b"}}, s("files\0C:\\a\nb", 12)},
        {"no files", ClipFiles{{}}, s("files\0", 6)},
        {"image", image, s("image\0\x02\0\0\0\x01\0\0\0", 14) + pixels},
        {"image size little-endian", wide, s("image\0\x04\x03\x02\x01\x0d\x0c\x0b\x0a", 14)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(to_hex(clip_hash(c.content)), b3sum(c.fed)) << c.name;
}

TEST(ClipHash, KindsAndLineEndsDecideIdentity) {
    EXPECT_EQ(clip_hash(ClipText{"x\r\ny"}), clip_hash(ClipText{"x\ny"}));
    EXPECT_NE(clip_hash(ClipText{"x\ry"}), clip_hash(ClipText{"x\ny"}));
    EXPECT_NE(clip_hash(ClipText{"a"}), clip_hash(ClipFiles{{"a"}}));
    // Both images hold the same 8 zero bytes, so only 2x1 against 1x2 can tell them apart.
    RgbaImage a{2, 1, std::vector<uint8_t>(8, 0)};
    RgbaImage b{1, 2, std::vector<uint8_t>(8, 0)};
    EXPECT_NE(clip_hash(a), clip_hash(b));
    EXPECT_EQ(clip_hash(a), clip_hash_image(2, 1, a.pixels));
}

}  // namespace
}  // namespace vornic
