#include <gtest/gtest.h>

#include <cstdint>

#include "text/ascii.hpp"

namespace vornic {
namespace {

TEST(Ascii, OnlyTheAsciiLettersChangeCase) {
    static_assert(ascii_lower('Q') == 'q' && ascii_lower('q') == 'q' && ascii_lower('@') == '@');
    static_assert(ascii_lower('[') == '[' && ascii_upper('`') == '`' && ascii_upper('z') == 'Z');
    static_assert(ascii_lower(char32_t(U'Z')) == U'z' && ascii_lower(char32_t(0xC9)) == 0xC9);  // É stays
    static_assert(ascii_lower(uint8_t(0xC9)) == 0xC9 && ascii_upper(uint32_t('a')) == 'A');
    EXPECT_EQ(ascii_lowercase("X-Session-ID: ÉTÉ"), "x-session-id: \xC3\x89t\xC3\x89");
}

TEST(Ascii, EqualWithoutCase) {
    EXPECT_TRUE(ascii_iequal("KeePass.EXE", "keepass.exe"));
    EXPECT_TRUE(ascii_iequal("", ""));
    EXPECT_FALSE(ascii_iequal("keepass", "keepass.exe"));
    EXPECT_FALSE(ascii_iequal("ÉDIT", "éDIT"));  // non-ASCII letters compare as bytes
    EXPECT_FALSE(ascii_iequal("a[", "A{"));      // '[' and '{' are not letters
}

}  // namespace
}  // namespace vornic
