/*
 * Adds or removes the current user's login item in the registry's Run key. The command is settled
 * at construction, and set_enabled either writes it under the value's name or deletes that value.
 */
#include "win_autostart.hpp"

#include <windows.h>

#include "win_text.hpp"

namespace vornic {

std::wstring current_program_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return {};
        // A result equal to the buffer size means the path was cut off, so the buffer doubles
        // (260, then 520) and the call is repeated.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

WinAutostart::WinAutostart(std::wstring value_name, std::wstring command)
    : value_name_(std::move(value_name)),
      command_(command.empty() ? L"\"" + current_program_path() + L"\"" : std::move(command)) {}

OsStatus WinAutostart::set_enabled(bool enabled) {
    HKEY key = nullptr;
    LSTATUS status =
        enabled ? RegCreateKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)
                : RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_SET_VALUE, &key);
    // Without the key there is no login item to remove.
    if (!enabled && status == ERROR_FILE_NOT_FOUND) return {};
    if (status != ERROR_SUCCESS) return os_error(win_error_text(DWORD(status)));
    if (enabled) {
        // The size is in bytes and includes the terminating NUL: a 10-character command takes 22
        // bytes.
        status = RegSetValueExW(key, value_name_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command_.c_str()),
                                DWORD((command_.size() + 1) * sizeof(wchar_t)));
    } else {
        status = RegDeleteValueW(key, value_name_.c_str());
        // A value that is already absent counts as removed, so disabling twice succeeds.
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return os_error(win_error_text(DWORD(status)));
    return {};
}

}  // namespace vornic
