#include <gtest/gtest.h>

#include <string>

#include "text/base64.hpp"

namespace vornic {
namespace {

std::u16string widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

std::vector<uint8_t> bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(Base64, DecodesEachFormAlike) {
    struct Case {
        std::string text;
        std::vector<uint8_t> decoded;
    };
    const Case cases[] = {
        {"", {}},
        {"Zg==", bytes("f")},
        {"Zm8=", bytes("fo")},
        {"Zm9v", bytes("foo")},
        {"Zm9vYg==", bytes("foob")},
        {"Zm9vYmE=", bytes("fooba")},
        {"Zm9vYmFy", bytes("foobar")},
        {"Zg", bytes("f")},  // the last group unpadded
        {"Zm9vYmE", bytes("fooba")},
        {"+/+/", {0xFB, 0xFF, 0xBF}},
        {"AAD/", {0x00, 0x00, 0xFF}},
        {"iVBORw0KGgo=", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decode_base64(std::string_view(c.text)), c.decoded);
        EXPECT_EQ(decode_base64(std::u16string_view(widen(c.text))), c.decoded);
    }
}

TEST(Base64, RefusesWhatIsNotStandardBase64) {
    for (const std::string& text :
         std::vector<std::string>{"Z", "Zm9vY", "Zg=", "Zg===", "=", "====", "Zg=a", "Z=g=", "Zm 9v", "Zm9v\n",
                                  "Zm9v-_", std::string("Zm\0v", 4), "Zm9v!"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(decode_base64(std::string_view(text)), std::nullopt);
        EXPECT_EQ(decode_base64(std::u16string_view(widen(text))), std::nullopt);
    }
    // Code units beyond ASCII, including ones whose low byte is a base64 letter ('A' is 0x41).
    for (char16_t unit : {u'\u0141', u'\u00C1', u'\uFF21', u'\xD83D'}) {
        std::u16string text = u"Zm9v";
        text[1] = unit;
        EXPECT_EQ(decode_base64(std::u16string_view(text)), std::nullopt) << int(unit);
    }
    std::string high = "Zm9v";
    high[2] = '\xC1';
    EXPECT_EQ(decode_base64(std::string_view(high)), std::nullopt);
}

}  // namespace
}  // namespace vornic
