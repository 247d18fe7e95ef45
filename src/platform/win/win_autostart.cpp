/*
 * Switches the program's start at login on and off through two registry values of the same name
 * under the current user: the Run value holding the command, and the StartupApproved value holding
 * the user's verdict on it. Switching on writes the command first and then lifts a disabling
 * verdict; switching off removes just the command. The query reports a disabled item only when
 * both values are present and the verdict says so.
 */
#include "win_autostart.hpp"

#include <windows.h>

#include <optional>

#include "win_text.hpp"

namespace vornic {

// Returns an empty string when the system gives no path.
std::wstring current_program_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        // A result that fills the whole buffer means the path was cut off, so the call is repeated
        // with twice the room: 260, 520, 1040 and so on.
        path.resize(path.size() * 2);
    }
}

WinAutostart::WinAutostart(std::wstring value_name, std::wstring command)
    : value_name_(std::move(value_name)),
      command_(command.empty() ? L"\"" + current_program_path() + L"\"" : std::move(command)) {}

bool startup_approved_disabled(const std::vector<uint8_t>& value) { return !value.empty() && (value[0] & 1) != 0; }

namespace {

// Asks for the size first, then for the data. A missing value, one that is not binary, or one that
// grows between the two calls gives nullopt, which callers treat as not disabled.
std::optional<std::vector<uint8_t>> startup_approved_value(const std::wstring& name) {
    DWORD size = 0;
    LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kStartupApprovedRunKeyPath, name.c_str(), RRF_RT_REG_BINARY,
                                  nullptr, nullptr, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    std::vector<uint8_t> value(size);
    status = RegGetValueW(HKEY_CURRENT_USER, kStartupApprovedRunKeyPath, name.c_str(), RRF_RT_REG_BINARY, nullptr,
                          value.data(), &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    value.resize(size);
    return value;
}

// Marks the item enabled the way the system's list does: 02 and eleven zero bytes.
LSTATUS approve_startup(const std::wstring& name) {
    const BYTE enabled[12] = {0x02};
    return RegSetKeyValueW(HKEY_CURRENT_USER, kStartupApprovedRunKeyPath, name.c_str(), REG_BINARY, enabled,
                           sizeof enabled);
}

}  // namespace

bool WinAutostart::disabled_by_user() const {
    // Without the item itself there is nothing for the mark to disable.
    DWORD size = 0;
    // Only presence and type are checked, so no buffer is passed; a value that is not a plain
    // string counts as absent.
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKeyPath, value_name_.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return false;
    const auto value = startup_approved_value(value_name_);
    return value && startup_approved_disabled(*value);
}

OsStatus WinAutostart::set_enabled(bool enabled) {
    HKEY key = nullptr;
    // Switching on creates a missing key, while switching off just opens it, so that removal never
    // leaves a new key behind.
    LSTATUS status =
        enabled ? RegCreateKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)
                : RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_SET_VALUE, &key);
    // Without the key there is no login item to remove.
    if (!enabled && status == ERROR_FILE_NOT_FOUND) return {};
    if (status != ERROR_SUCCESS) return os_error(win_error_text(DWORD(status)));
    if (enabled) {
        // The size is in bytes and includes the terminating NUL, as REG_SZ data should: a 10
        // character command is stored as 22 bytes.
        status = RegSetValueExW(key, value_name_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command_.c_str()),
                                DWORD((command_.size() + 1) * sizeof(wchar_t)));
    } else {
        status = RegDeleteValueW(key, value_name_.c_str());
        // A value that is already gone is the state asked for.
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
    }
    // Closed before the status is examined, so the failure return below does not leak the key.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return os_error(win_error_text(DWORD(status)));
    // An absent or enabled mark is left untouched. If rewriting the mark fails, an error is
    // returned although the command is already stored.
    if (enabled) {
        const auto approved = startup_approved_value(value_name_);
        if (approved && startup_approved_disabled(*approved)) {
            status = approve_startup(value_name_);
            if (status != ERROR_SUCCESS) return os_error(win_error_text(DWORD(status)));
        }
    }
    return {};
}

}  // namespace vornic
