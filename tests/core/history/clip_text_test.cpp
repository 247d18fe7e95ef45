/*
 * Table-driven checks of three text helpers used on clips: trimming, cutting to a number of
 * characters, and taking the last name of a path. They work on UTF-8 bytes, so many cases sit
 * where a byte-wise shortcut would split or misread a character.
 */
#include <gtest/gtest.h>

#include "history/clip_text.hpp"

namespace vornic {
namespace {

TEST(ClipText, TrimUnicodeWhitespace) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {" \t\n\r\v\f", ""},
        {"  a b  ", "a b"},
        {"\u00a0\u2003x\u3000\u2029", "x"},
        {"\u200bx", "\u200bx"},  // zero-width space is not white space
        {"\xc2\x85x\xc2\x85", "x"},
        {"x\xe3\x80", "x\xe3\x80"},  // a cut-off sequence is kept, not taken for white space
        {"\xff ", "\xff"},
        {"\xc0\xa0x\xe0\x80\xa0", "\xc0\xa0x\xe0\x80\xa0"},  // an overlong form of a space is not one
    };
    for (const Case& c : cases)
        EXPECT_EQ(trim_unicode_whitespace(c.in), c.out) << c.in;
}

TEST(ClipText, FirstScalarsCutsOnCharacterBoundaries) {
    EXPECT_EQ(first_scalars("", 3), "");
    EXPECT_EQ(first_scalars("abc", 3), "abc");
    EXPECT_EQ(first_scalars("abcd", 3), "abc");
    // The limit counts code points, not bytes: the emoji takes 4 bytes but counts as one, so three
    // characters come to 6 bytes here.
    EXPECT_EQ(first_scalars("a\U0001F600b\u00e9c", 3), "a\U0001F600b");
    EXPECT_EQ(first_scalars("\u00e9\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9");
    EXPECT_EQ(first_scalars("abc", 0), "");
}

TEST(ClipText, PathFileName) {
    struct Case {
        std::string in, out;
    };
    // Both slash styles are understood and a trailing separator is ignored. Where no name is left,
    // as with a drive, a root, a bare network share or a path ending in "..", the input comes back
    // whole, so a caller gets an empty result only for an empty path.
    const std::vector<Case> cases = {
        {"C:\\Users\\me\\a.txt", "a.txt"},
        {"/home/me/b.png", "b.png"},
        {"C:\\dir\\", "dir"},
        {"C:\\", "C:\\"},
        {"C:", "C:"},
        {"C:name.txt", "name.txt"},
        {"/", "/"},
        {"", ""},
        {"a/..", "a/.."},
        {"plain", "plain"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"\\\\server\\share\\", "\\\\server\\share\\"},
        {"\\\\server\\share\\x\\y.doc", "y.doc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(path_file_name(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vornic
