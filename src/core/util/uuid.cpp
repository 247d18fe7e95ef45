/*
 * Formats 16 bytes from the caller as lowercase UUID text, with six bits overwritten by the
 * version and variant.
 */
#include "util/uuid.hpp"

namespace vornic {

std::string uuid_v4(std::array<uint8_t, 16> random_bytes) {
    random_bytes[6] = uint8_t((random_bytes[6] & 0x0f) | 0x40);  // version 4
    random_bytes[8] = uint8_t((random_bytes[8] & 0x3f) | 0x80);  // variant 10xx
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < random_bytes.size(); ++i) {
        // Hyphens before these bytes give groups of 8-4-4-4-12 digits, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[random_bytes[i] >> 4];
        text += digits[random_bytes[i] & 0xf];
    }
    return text;
}

}  // namespace vornic
