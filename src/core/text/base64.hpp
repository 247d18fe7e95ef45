#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vornic {

// Decodes standard base64 (A-Z a-z 0-9 + /) straight into the bytes, in one pass. The last group may
// be padded with '=' or not; anything else (another character, a '=' before the end, a lone
// character in the last group) gives none. The UTF-16 form reads text as a script engine hands it over,
// without converting it first.
std::optional<std::vector<uint8_t>> decode_base64(std::string_view text);
std::optional<std::vector<uint8_t>> decode_base64(std::u16string_view text);

}  // namespace vornic
