// Decoding, repair and UTF-16 conversion against arbitrary bytes: repair gives valid text and leaves
// valid text alone, and both conversions agree with it.
#include <cstdint>
#include <string>
#include <string_view>

#include "text/utf16.hpp"
#include "text/utf8.hpp"

using namespace vornic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string repaired = to_valid_utf8(bytes);
    if (!is_valid_utf8(repaired) || is_valid_utf8(bytes) != (repaired == bytes)) __builtin_trap();
    if (utf16_to_utf8(utf8_to_utf16(bytes)) != repaired) __builtin_trap();

    // The same bytes as UTF-16 units: each lone surrogate becomes one U+FFFD, so the unit count holds.
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    const std::string text = utf16_to_utf8(units);
    if (!is_valid_utf8(text) || utf8_to_utf16(text).size() != units.size()) __builtin_trap();
    return 0;
}
