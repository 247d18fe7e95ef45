/*
 * Checks that unicode_lowercase maps UTF-8 text across scripts and planes, and that malformed
 * bytes come out as U+FFFD.
 */
#include <gtest/gtest.h>

#include "util/unicode.hpp"

namespace vornic {
namespace {

TEST(Unicode, LowercaseIsFullUnicode) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A closing capital sigma gives σ, not the word-final ς, so context plays no part.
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
    // The literals are split because B and b are hex digits and would extend the escape before
    // them. The cut-off sequence E2 82 yields one replacement, not two.
    EXPECT_EQ(unicode_lowercase("A\xff"
                                "B\xE2\x82"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vornic
