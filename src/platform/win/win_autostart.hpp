#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ports/autostart.hpp"

namespace vornic {

// The login item: a value in HKCU\Software\Microsoft\Windows\CurrentVersion\Run named after the product
// whose data is the program's own path in quotes, with no arguments. Windows starts it only when the
// value of the same name under ...\Explorer\StartupApproved\Run, which its list of startup programs
// writes, is absent or marks it enabled.
class WinAutostart : public Autostart {
public:
    // The value's name and the command it starts; the defaults are "Vornic" and this program.
    explicit WinAutostart(std::wstring value_name = L"Vornic", std::wstring command = {});
    // Turning it on also clears the user's "disabled" mark, so that the item is started again.
    OsStatus set_enabled(bool enabled) override;
    bool disabled_by_user() const override;

    const std::wstring& command() const { return command_; }

private:
    std::wstring value_name_;
    std::wstring command_;
};

inline constexpr wchar_t kRunKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kStartupApprovedRunKeyPath[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// The state a StartupApproved value gives: its first byte is even (02, 06) for enabled and odd (03, 07)
// for disabled; the rest is the time it was disabled. An empty value says nothing, so it is enabled.
bool startup_approved_disabled(const std::vector<uint8_t>& value);

// The full path of the running program.
std::wstring current_program_path();

}  // namespace vornic
