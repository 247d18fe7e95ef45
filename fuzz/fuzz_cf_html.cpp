// The Windows HTML Format reader and the HTML-to-text step against arbitrary bytes: each must answer
// every input without reading outside it; a fragment the reader took is valid UTF-8 and builds into a
// document that reads back as the same fragment; the text of any input is valid UTF-8.
#include <cstdint>
#include <span>
#include <string_view>

#include "clipboard/cf_html.hpp"
#include "clipboard/html_text.hpp"
#include "text/utf8.hpp"

using namespace vornic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (auto fragment = parse_cf_html(bytes)) {
        if (!is_valid_utf8(*fragment)) __builtin_trap();
        auto document = build_cf_html(*fragment);
        if (!document) __builtin_trap();
        auto again = parse_cf_html(std::span(reinterpret_cast<const uint8_t*>(document->data()), document->size()));
        if (!again || *again != *fragment) __builtin_trap();
    }
    const std::string text = html_to_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!is_valid_utf8(text)) __builtin_trap();
    return 0;
}
