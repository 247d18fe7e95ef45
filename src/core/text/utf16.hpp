#pragma once

#include <string>
#include <string_view>

namespace vornic {

// UTF-8 to UTF-16; each maximal invalid subpart becomes U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

// UTF-16 to UTF-8; a surrogate that is not part of a high-low pair becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace vornic
