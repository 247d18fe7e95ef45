#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "text/utf16.hpp"
#include "text/utf8.hpp"
#include "text/utf8_path.hpp"

namespace vornic {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// Each case: the bytes, what the first decoding step reads, and the text after repair. The bytes are
// valid exactly when repair leaves them unchanged.
struct DecodeCase {
    std::string in;
    char32_t first;
    size_t first_length;
    std::string repaired;
};

const DecodeCase kDecodeCases[] = {
    {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 'a', 1, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {std::string("\0z", 2), 0, 1, std::string("\0z", 2)},
    {"\x7F", 0x7F, 1, "\x7F"},
    {"\xC2\x80", 0x80, 2, "\xC2\x80"},           // the smallest of each length
    {"\xE0\xA0\x80", 0x800, 3, "\xE0\xA0\x80"},  //
    {"\xF0\x90\x80\x80", 0x10000, 4, "\xF0\x90\x80\x80"},
    {"\xED\x9F\xBF\xEE\x80\x80", 0xD7FF, 3, "\xED\x9F\xBF\xEE\x80\x80"},  // either side of the surrogates
    {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, "\xF4\x8F\xBF\xBF"},
    {"\xEF\xBF\xBD", 0xFFFD, 3, "\xEF\xBF\xBD"},  // a real U+FFFD is valid
    // Bytes that cannot start a character, each replaced on its own.
    {"\x80z", 0xFFFD, 1, R + "z"},
    {"\xBF\x80", 0xFFFD, 1, R + R},
    {"\xFE\xFF", 0xFFFD, 1, R + R},
    {"\xF8\x88\x80\x80\x80", 0xFFFD, 1, R + R + R + R + R},
    // Overlong forms: the lead cannot be followed by that byte, so every byte is replaced.
    {"\xC0\xAF", 0xFFFD, 1, R + R},
    {"\xC1\xBF", 0xFFFD, 1, R + R},
    {"\xE0\x80\xAF", 0xFFFD, 1, R + R + R},
    {"\xF0\x80\x80\xAF", 0xFFFD, 1, R + R + R + R},
    // Surrogates encoded in UTF-8.
    {"\xED\xA0\x80", 0xFFFD, 1, R + R + R},
    {"\xED\xBF\xBF", 0xFFFD, 1, R + R + R},
    // Past U+10FFFF.
    {"\xF4\x90\x80\x80", 0xFFFD, 1, R + R + R + R},
    {"\xF5\x80\x80\x80", 0xFFFD, 1, R + R + R + R},
    // Cut short at the end: the valid start of a sequence is one maximal invalid subpart.
    {"\xC3", 0xFFFD, 1, R},
    {"\xE2\x82", 0xFFFD, 2, R},
    {"a\xF0\x9F\x98", 'a', 1, "a" + R},
    // Cut short by another character, which is kept.
    {"\xE2\x82z", 0xFFFD, 2, R + "z"},
    {"\xF0\x9F\x98z", 0xFFFD, 3, R + "z"},
    {"\xF0\x9F\xE2\x82\xAC", 0xFFFD, 2, R + "\xE2\x82\xAC"},
    {"\xC3\xC3\xA9", 0xFFFD, 1, R + "\xC3\xA9"},
    {"\xF0\x9F\x98\x80\x80", 0x1F600, 4, "\xF0\x9F\x98\x80" + R},  // one continuation too many
};

TEST(Utf8, DecodesValidatesAndRepairs) {
    for (const auto& c : kDecodeCases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        const Utf8Step step = decode_utf8(c.in, 0);
        EXPECT_EQ(uint32_t{step.code_point}, uint32_t{c.first});
        EXPECT_EQ(step.length, c.first_length);
        EXPECT_EQ(step.valid, c.first != 0xFFFD || c.in.starts_with(R));
        EXPECT_EQ(to_valid_utf8(c.in), c.repaired);
        EXPECT_EQ(is_valid_utf8(c.in), c.in == c.repaired);
        // UTF-16 conversion repairs the same way.
        EXPECT_EQ(utf16_to_utf8(utf8_to_utf16(c.in)), c.repaired);
    }
    EXPECT_EQ(to_valid_utf8(""), "");
    EXPECT_TRUE(is_valid_utf8(""));
}

TEST(Utf8, EveryScalarValueEncodesAndDecodesBack) {
    std::string out;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp == 0xD800) cp = 0xE000;
        out.clear();
        append_utf8(out, cp);
        const Utf8Step step = decode_utf8(out, 0);
        ASSERT_TRUE(step.valid && step.code_point == cp && step.length == out.size()) << std::hex << uint32_t{cp};
    }
    for (char32_t cp : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
        out.clear();
        append_utf8(out, cp);
        EXPECT_EQ(out, R) << std::hex << uint32_t{cp};
    }
}

TEST(Utf16, ConvertsPairsAndReplacesLoneSurrogates) {
    struct Case {
        std::u16string utf16;
        std::string utf8;
        std::u16string back;  // the UTF-8 converted back: each lone surrogate is now U+FFFD
    };
    const Case cases[] = {
        {u"", "", u""},
        {{u'a', 0xE9, 0xD83D, 0xDE00, 0x20AC},
         "a\xC3\xA9\xF0\x9F\x98\x80\xE2\x82\xAC",
         {u'a', 0xE9, 0xD83D, 0xDE00, 0x20AC}},
        {{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {{0xFFFF, 0}, std::string("\xEF\xBF\xBF\0", 4), {0xFFFF, 0}},
        {{0xDE00}, R, {0xFFFD}},                      // a low surrogate alone
        {{0xD83D}, R, {0xFFFD}},                      // a high surrogate at the end
        {{0xD83D, u'a'}, R + "a", {0xFFFD, u'a'}},    // a high surrogate before something else
        {{0xDE00, 0xD83D}, R + R, {0xFFFD, 0xFFFD}},  // a pair in the wrong order
        {{0xD83D, 0xD83D, 0xDE00}, R + "\xF0\x9F\x98\x80", {0xFFFD, 0xD83D, 0xDE00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8);
        EXPECT_EQ(utf8_to_utf16(c.utf8), c.back);
    }
}

TEST(Utf8Path, NamesRoundTripAndInvalidTextNeverThrows) {
    // A valid name comes back byte for byte, on every system.
    const std::string name = "Bilder/Журнал 日志/shot ✓.png";
    EXPECT_EQ(path_to_utf8(path_from_utf8(name)), name);
    // Text that is not UTF-8 (a damaged clip or setting) still makes a path; shown, it reads with U+FFFD.
    for (const std::string& bad :
         {std::string("a\xff b"), std::string("\xc0\xaf.png"), std::string("x\xed\xa0\x80y")}) {
        std::filesystem::path p;
        ASSERT_NO_THROW(p = path_from_utf8(bad)) << bad;
        EXPECT_EQ(path_to_valid_utf8(p), to_valid_utf8(bad));
    }
}

}  // namespace
}  // namespace vornic
