// The DROPFILES parser against arbitrary bytes: it must answer every input without reading outside
// it, and a list it parsed must build into a block that parses to the same list.
#include <cstdint>
#include <span>

#include "clipboard/dropfiles.hpp"
#include "text/utf8.hpp"

using namespace vornic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = parse_dropfiles(std::span<const uint8_t>(data, size));
    if (!parsed) {
        if (parsed.error().empty()) __builtin_trap();
        return 0;
    }
    if (parsed->empty()) return 0;
    for (const auto& path : *parsed)
        if (path.empty() || !is_valid_utf8(path)) __builtin_trap();
    auto block = build_dropfiles(*parsed);
    if (!block) __builtin_trap();
    auto again = parse_dropfiles(*block);
    if (!again || *again != *parsed) __builtin_trap();
    return 0;
}
