// The settings file reader against arbitrary bytes: it answers every input without crashing, its error
// texts are valid UTF-8 (they reach the log and JSON answers), and whatever it accepts is written and read
// back to the same document, byte for byte on the second writing.
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/settings_json.hpp"
#include "settings/settings_reader.hpp"
#include "text/utf8.hpp"

using namespace vornic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = read_settings_text(text);
    if (!read) {
        if (read.error().empty() || !is_valid_utf8(read.error())) __builtin_trap();
        return 0;
    }

    const auto written = settings_to_text(*read);
    if (!written) __builtin_trap();  // an accepted text holds only valid UTF-8 strings
    const auto again = read_settings_text(*written);
    if (!again || *again != *read) __builtin_trap();
    const auto rewritten = settings_to_text(*again);
    if (!rewritten || *rewritten != *written) __builtin_trap();

    // The value reader (used for patched documents) agrees with the text reader. The library's own parser
    // copies deep members recursively, so the comparison stays with inputs of a modest size.
    if (size <= 8192) {
        const Json value = Json::parse(text, nullptr, false);
        if (value.is_discarded()) __builtin_trap();
        const auto from_value = read_settings(value);
        if (!from_value || *from_value != *read) __builtin_trap();
    }
    return 0;
}
