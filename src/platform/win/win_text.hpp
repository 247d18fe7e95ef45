#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace vornic {

// UTF-8 text as the wide strings of the Windows API, and back; both go through the program's own
// conversion, so an invalid sequence or an unpaired surrogate becomes U+FFFD instead of failing.
std::wstring to_wide(std::string_view utf8);
std::string from_wide(std::wstring_view wide);

// The system's description of an error code, followed by the code: "Access is denied. (os error 5)".
std::string win_error_text(DWORD code);
// The same for GetLastError(), read first thing.
std::string last_error_text();

}  // namespace vornic
