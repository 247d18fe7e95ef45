/*
 * Builds and parses the DROPFILES block, the clipboard's file list: a 20-byte header, then names
 * that each end in a NUL, then one more NUL. The builder is compared with an exact byte list and
 * its output parsed back, and it refuses lists that such a block cannot carry. The parser is fed
 * wide and narrow blocks with broken text, which becomes U+FFFD, and blocks with broken structure,
 * which become errors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clipboard/clipboard_texts.hpp"
#include "clipboard/dropfiles.hpp"

namespace vornic {
namespace {

using Bytes = std::vector<uint8_t>;
using Paths = std::vector<std::string>;

const std::string kR = "\xEF\xBF\xBD";  // U+FFFD

// The offset fills the first four bytes, low byte first, and byte 16 tells wide names from narrow;
// the bytes between stay zero.
Bytes dropfiles_header(uint32_t offset, uint32_t wide) {
    Bytes b(20, 0);
    b[0] = static_cast<uint8_t>(offset);
    b[1] = static_cast<uint8_t>(offset >> 8);
    b[2] = static_cast<uint8_t>(offset >> 16);
    b[3] = static_cast<uint8_t>(offset >> 24);
    b[16] = static_cast<uint8_t>(wide);
    return b;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Dropfiles, BuildsTheWideBlockByteExact) {
    // U+00E9 fits one UTF-16 unit, while U+1F600 needs two, 0xD83D and 0xDE00, each stored low
    // byte first.
    const Paths paths = {"C:\\a", "D:\\\xC3\xA9\xF0\x9F\x98\x80"};          // "D:\é😀"
    const Bytes expected = {0x14, 0,    0,   0,                             // pFiles = 20
                            0,    0,    0,   0, 0,    0, 0,    0,           // pt
                            0,    0,    0,   0,                             // fNC
                            1,    0,    0,   0,                             // fWide
                            'C',  0,    ':', 0, '\\', 0, 'a',  0, 0,    0,  //
                            'D',  0,    ':', 0, '\\', 0, 0xE9, 0, 0x3D, 0xD8,
                            0x00, 0xDE, 0,   0,  // surrogate pair for U+1F600
                            0,    0};            // end of the list
    auto block = build_dropfiles(paths);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(*block, expected);

    auto parsed = parse_dropfiles(*block);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(*parsed, paths);
}

TEST(Dropfiles, BuildReplacesInvalidUtf8) {
    // The cut-off sequence E2 82 turns into one U+FFFD, but F4 90 lies past U+10FFFF, so its four
    // bytes give one each. The literal is split because a b right after \x82 would be read as
    // another hex digit.
    const Paths paths = {
        "a\xE2\x82"
        "b\xF4\x90\x80\x80"};
    auto block = build_dropfiles(paths);
    ASSERT_TRUE(block.has_value());
    auto parsed = parse_dropfiles(*block);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(*parsed, Paths{"a" + kR + "b" + kR + kR + kR + kR});
}

TEST(Dropfiles, BuildRefusesListsThatWouldEndEarly) {
    // An empty name would look like the end of the list, and a NUL inside a name would split it in
    // two. The explicit length 6 keeps the characters after the NUL, which a plain literal would
    // lose.
    const Paths cases[] = {{}, {"C:\\a", ""}, {std::string("C:\\a\0b", 6)}};
    for (const auto& paths : cases) {
        auto block = build_dropfiles(paths);
        ASSERT_FALSE(block.has_value());
        EXPECT_EQ(block.error(), clipboard_conversion_error());
    }
}

TEST(Dropfiles, BuildKeepsUtf16NamesUnitForUnit) {
    // A file name with an unpaired surrogate is legal on Windows and must reach the clipboard as it is.
    const std::u16string name = u"C:\\x";
    std::u16string odd = name + char16_t{0xD800};
    auto block = build_dropfiles_utf16(std::vector{odd});
    ASSERT_TRUE(block.has_value());
    // The name has 5 units, plus its NUL and the closing one: 20 + 2 x 7 = 34 bytes.
    EXPECT_EQ(block->size(), 20u + 2 * (odd.size() + 2));
    // The surrogate 0xD800 lands at bytes 28 and 29, low byte first, and is not replaced.
    EXPECT_EQ((*block)[20 + 2 * name.size()], 0x00);
    EXPECT_EQ((*block)[20 + 2 * name.size() + 1], 0xD8);
}

struct ParseCase {
    const char* name;
    Bytes data;
    Paths expected;
};

TEST(Dropfiles, ParsesWideNarrowAndUnusualBlocks) {
    const Bytes a = {'a', 0, 0, 0};
    // A list without its closing NUL is accepted, as is a block that ends with the header. In
    // narrow text a sequence cut short counts as one U+FFFD, while in C0 AF, ED A0 80 and F4 90 80
    // 80 every byte gets its own, nine in all.
    const ParseCase cases[] = {
        {"empty list", dropfiles_header(20, 1) + Bytes{0, 0}, {}},
        {"data ends right after the header", dropfiles_header(20, 1), {}},
        {"no closing NUL after the last name", dropfiles_header(20, 1) + a, {"a"}},
        {"list after a gap", dropfiles_header(24, 1) + Bytes{9, 9, 9, 9} + a + Bytes{0, 0}, {"a"}},
        {"unpaired high surrogate", dropfiles_header(20, 1) + Bytes{'x', 0, 0x00, 0xD8, 0, 0, 0, 0}, {"x\xEF\xBF\xBD"}},
        {"unpaired low surrogate then a pair",
         dropfiles_header(20, 1) + Bytes{0x00, 0xDC, 0x3D, 0xD8, 0x00, 0xDE, 0, 0, 0, 0},
         {"\xEF\xBF\xBD\xF0\x9F\x98\x80"}},
        {"high surrogate at the end of a name before the next",
         dropfiles_header(20, 1) + Bytes{0x3D, 0xD8, 0, 0, 'b', 0, 0, 0, 0, 0},
         {"\xEF\xBF\xBD", "b"}},
        {"narrow names", dropfiles_header(20, 0) + Bytes{'a', 'b', 0, 'c', 0, 0}, {"ab", "c"}},
        {"narrow invalid UTF-8", dropfiles_header(20, 0) + Bytes{'a', 0xFF, 0, 0}, {"a\xEF\xBF\xBD"}},
        {"narrow overlong, encoded surrogate and code point past U+10FFFF",
         dropfiles_header(20, 0) + Bytes{0xC0, 0xAF, 0xED, 0xA0, 0x80, 0xF4, 0x90, 0x80, 0x80, 0, 0},
         {kR + kR + kR + kR + kR + kR + kR + kR + kR}},
        {"narrow sequences cut short inside and at the end of a name",
         dropfiles_header(20, 0) + Bytes{0xE2, 0x82, 'b', 0, 'c', 0xF0, 0x9F, 0x98, 0, 0},
         {kR + "b", "c" + kR}},
        {"trailing garbage after the list is ignored", dropfiles_header(20, 1) + a + Bytes{0, 0, 'z', 0}, {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_dropfiles(c.data);
        ASSERT_TRUE(parsed.has_value()) << parsed.error();
        EXPECT_EQ(*parsed, c.expected);
    }
}

struct HostileCase {
    const char* name;
    Bytes data;
    const char* error;
};

TEST(Dropfiles, RefusesHostileBlocksCleanly) {
    // The NUL after a name is required, unlike the one after the list. 19 bytes are one short of
    // the header, and positions in the errors count names from 0.
    const HostileCase cases[] = {
        {"empty", {}, "shorter than its header"},
        {"header cut short", Bytes(19), "shorter than its header"},
        {"offset inside the header", dropfiles_header(8, 1) + Bytes{0, 0}, "offset 8 lies outside"},
        {"offset past the data", dropfiles_header(0xFFFFFFFF, 1) + Bytes{0, 0}, "offset 4294967295 lies outside"},
        {"name without its NUL", dropfiles_header(20, 1) + Bytes{'a', 0, 'b', 0}, "ends inside the name at position 0"},
        {"second name cut in half", dropfiles_header(20, 1) + Bytes{'a', 0, 0, 0, 'b'},
         "ends inside the name at position 1"},
        {"narrow name without its NUL", dropfiles_header(20, 0) + Bytes{'a'}, "ends inside the name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_dropfiles(c.data);
        ASSERT_FALSE(parsed.has_value());
        EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
    }
}

}  // namespace
}  // namespace vornic
