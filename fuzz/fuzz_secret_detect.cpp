// The secret detector against arbitrary bytes (a clipboard can hold anything): every hit lies inside
// the part of the text that is looked at, the same text gives the same answer, and the masked preview
// is the kind's words, the dots and at most four letters or digits of the secret's end.
#include <cstdint>
#include <string>
#include <string_view>

#include "secrets/detect_secret.hpp"

using namespace vornic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto hit = detect_secret(text);
    if (hit != detect_secret(text)) __builtin_trap();
    if (!hit) return 0;
    if (hit->length == 0 || hit->offset + hit->length > text.size() || hit->offset + hit->length > kSecretScanBytes)
        __builtin_trap();
    const std::string preview = masked_preview(text, *hit);
    const std::string head = std::string(secret_kind_label(hit->kind)) + " \u2022\u2022\u2022\u2022";
    if (preview.compare(0, head.size(), head) != 0 || preview.size() > head.size() + 4) __builtin_trap();
    for (size_t i = head.size(); i < preview.size(); ++i) {
        const char c = preview[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) __builtin_trap();
        if (text.substr(hit->offset, hit->length).find(c) == std::string_view::npos) __builtin_trap();
    }
    return 0;
}
