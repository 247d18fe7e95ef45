// The reader of the kept list of pins against arbitrary bytes: it answers every input without crashing,
// its refusals are valid UTF-8, and a list it accepts is written and read back to the same list.
#include <cstdint>
#include <string>
#include <string_view>

#include "pins/pins_file.hpp"
#include "text/utf8.hpp"

using namespace vornic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = read_pins_text(text);
    if (!read) {
        if (read.error().empty() || !is_valid_utf8(read.error())) __builtin_trap();
        return 0;
    }
    const auto again = read_pins_text(pins_text(*read));
    if (!again || *again != *read) __builtin_trap();
    return 0;
}
