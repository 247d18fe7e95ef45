/*
 * Converts strings between UTF-8 and the wide form of the Windows API, and turns system error
 * codes into readable messages that keep the number.
 */
#include "win_text.hpp"

#include <fmt/format.h>

#include "text/utf16.hpp"

namespace vornic {

std::wstring to_wide(std::string_view utf8) {
    const std::u16string units = utf8_to_utf16(utf8);
    // A wchar_t is 16 bits on Windows, so the UTF-16 units carry over one for one, surrogate pairs
    // included.
    return std::wstring(units.begin(), units.end());
}

std::string from_wide(std::wstring_view wide) { return utf16_to_utf8(std::u16string(wide.begin(), wide.end())); }

std::string win_error_text(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring_view description(buffer ? buffer : L"", n);
    while (!description.empty() &&
           (description.back() == L'\r' || description.back() == L'\n' || description.back() == L' '))
        description.remove_suffix(1);
    std::string text = description.empty() ? fmt::format("os error {}", code)
                                           : fmt::format("{} (os error {})", from_wide(description), code);
    // The description is a view into this buffer, so the buffer is freed only after the text is
    // built.
    if (buffer) LocalFree(buffer);
    return text;
}

std::string last_error_text() { return win_error_text(GetLastError()); }

}  // namespace vornic
