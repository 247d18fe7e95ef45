#include <gtest/gtest.h>

#include "scheme/resource_path.hpp"

namespace vornic {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(DecodeResourcePath, DecodesTripletsDropsQueryKeepsStrayPercents) {
    struct Case {
        std::string raw;
        std::string decoded;
    };
    const Case cases[] = {
        {"/thumb%2F42", "/thumb/42"},
        {"/thumb%2f42", "/thumb/42"},
        {"/thumb/42", "/thumb/42"},
        {"/thumb%2F42?v=3", "/thumb/42"},
        {"/thumb%2F42?a%2Fb", "/thumb/42"},
        {"", "/"},
        {"?v=3", "/"},
        {"/thumb%zz42", "/thumb%zz42"},
        {"/a%4", "/a%4"},
        {"/a%", "/a%"},
        {"/a%%41", "/a%A"},
        {"/%41%4a%4A", "/AJJ"},
        {"/%252F", "/%2F"},  // decoded once only
        {"/caf%C3%A9", "/caf\xC3\xA9"},
        {"/%F0%9F%98%80", "/\xF0\x9F\x98\x80"},
        {"/%00x", std::string("/\0x", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_resource_path(c.raw), c.decoded) << c.raw;
}

TEST(DecodeResourcePath, InvalidUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string raw;
        std::string decoded;
    };
    const Case cases[] = {
        {"/%FF", "/" + kFffd},
        {"/%E2%82", "/" + kFffd},                                // truncated sequence: one replacement
        {"/%E2%82x", "/" + kFffd + "x"},                         // the byte that broke it is kept
        {"/%C0%AF", "/" + kFffd + kFffd},                        // overlong form
        {"/%ED%A0%80", "/" + kFffd + kFffd + kFffd},             // surrogate
        {"/%F4%90%80%80", "/" + kFffd + kFffd + kFffd + kFffd},  // above U+10FFFF
        {"/%80thumb", "/" + kFffd + "thumb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_resource_path(c.raw), c.decoded) << c.raw;
}

}  // namespace
}  // namespace vornic
