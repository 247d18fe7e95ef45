#include "text/base64.hpp"

#include <array>
#include <type_traits>

namespace vornic {
namespace {

constexpr uint8_t kInvalid = 0xFF;

constexpr std::array<uint8_t, 128> make_table() {
    std::array<uint8_t, 128> t{};
    t.fill(kInvalid);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i)
        t[static_cast<uint8_t>(alphabet[i])] = static_cast<uint8_t>(i);
    return t;
}
constexpr std::array<uint8_t, 128> kTable = make_table();

template <typename Char>
uint32_t value_of(Char c) {
    const auto u = static_cast<std::make_unsigned_t<Char>>(c);
    return u < 128 ? kTable[u] : kInvalid;
}

template <typename Char>
std::optional<std::vector<uint8_t>> decode(std::basic_string_view<Char> text) {
    size_t len = text.size();
    if (len >= 1 && text[len - 1] == Char('=')) {
        --len;
        if (len >= 1 && text[len - 1] == Char('=')) --len;
        // Padding only fills the last group up to four characters.
        if (text.size() % 4 != 0) return std::nullopt;
    }
    if (len % 4 == 1) return std::nullopt;

    std::vector<uint8_t> out(len / 4 * 3 + (len % 4 == 0 ? 0 : len % 4 - 1));
    uint8_t* o = out.data();
    const Char* p = text.data();
    const size_t whole = len / 4 * 4;
    for (size_t i = 0; i < whole; i += 4) {
        const uint32_t a = value_of(p[i]), b = value_of(p[i + 1]), c = value_of(p[i + 2]), d = value_of(p[i + 3]);
        if ((a | b | c | d) & 0x80) return std::nullopt;  // kInvalid has the bit no value has
        const uint32_t v = a << 18 | b << 12 | c << 6 | d;
        *o++ = static_cast<uint8_t>(v >> 16);
        *o++ = static_cast<uint8_t>(v >> 8);
        *o++ = static_cast<uint8_t>(v);
    }
    if (const size_t rest = len - whole; rest > 0) {
        uint32_t v = 0;
        for (size_t i = 0; i < rest; ++i) {
            const uint32_t x = value_of(p[whole + i]);
            if (x == kInvalid) return std::nullopt;
            v |= x << (18 - 6 * i);
        }
        *o++ = static_cast<uint8_t>(v >> 16);
        if (rest == 3) *o++ = static_cast<uint8_t>(v >> 8);
    }
    return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> decode_base64(std::string_view text) { return decode(text); }
std::optional<std::vector<uint8_t>> decode_base64(std::u16string_view text) { return decode(text); }

}  // namespace vornic
