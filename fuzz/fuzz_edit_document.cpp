// The reader of a screenshot's annotations' document against arbitrary bytes: it answers every input
// without crashing, its refusals are valid UTF-8 (they reach the log), and whatever it accepts is written
// and read back to the same document, byte for byte on the second writing.
#include <cstdint>
#include <string>
#include <string_view>

#include "capture/edit_document.hpp"
#include "text/utf8.hpp"

using namespace vornic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = read_edit_document(text);
    if (!read) {
        if (read.error().message.empty() || !is_valid_utf8(read.error().message)) __builtin_trap();
        return 0;
    }
    const std::string written = edit_document_text(*read);
    const auto again = read_edit_document(written);
    if (!again) __builtin_trap();
    if (edit_document_text(*again) != written) __builtin_trap();
    return 0;
}
