#include <gtest/gtest.h>

#include "text/unicode.hpp"

namespace vornic {
namespace {

TEST(Unicode, LowercaseIsFullUnicode) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Ctrl+Alt+V", "ctrl+alt+v"},
        {"ÀÉÎÕÜ", "àéîõü"},
        {"ΣΑΣ", "σασ"},
        {"ДОМ", "дом"},
        {"Ａ", "ａ"},               // full-width letters
        {"\xC4\xB0", "i\xCC\x87"},  // dotted capital I becomes two code points
        {"Ǆ", "ǆ"},
        {"Ⓐ", "ⓐ"},
        {"𐐀", "𐐨"},  // outside the basic plane
        {"ß", "ß"},
        {"already lower 123", "already lower 123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unicode_lowercase(c.in), c.out) << c.in;
}

TEST(Unicode, BrokenSequencesBecomeReplacementCharacters) {
    EXPECT_EQ(unicode_lowercase("A\xff"
                                "B\xE2\x82"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

TEST(Unicode, VisibleText) {
    EXPECT_FALSE(has_visible_text(""));
    EXPECT_FALSE(has_visible_text(" \t\r\n\u00a0\u2003\u3000"));
    EXPECT_TRUE(has_visible_text("  x "));
    EXPECT_TRUE(has_visible_text("\u200b"));  // a zero-width space is not white space
    // Broken sequences are not white space, not even an overlong form of a space or one cut short.
    for (const char* broken : {"\xC0\xA0", " \xE2\x80", "\xED\xA0\x80 ", "\xF4\x90\x80\x80", "\xFF"})
        EXPECT_TRUE(has_visible_text(broken)) << broken;
}

}  // namespace
}  // namespace vornic
