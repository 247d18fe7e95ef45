// The accelerator parser against arbitrary text: every accepted string has a canonical form that
// parses to the same accelerator.
#include <cstdint>
#include <string_view>

#include "shortcuts/accelerator.hpp"

using namespace vornic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = parse_accelerator(text);
    if (!parsed) {
        if (parsed.error().empty()) __builtin_trap();
        return 0;
    }
    auto again = parse_accelerator(format_accelerator(*parsed));
    if (!again || *again != *parsed) __builtin_trap();
    return 0;
}
