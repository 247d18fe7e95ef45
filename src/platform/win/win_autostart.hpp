#pragma once

#include <string>

#include "ports/autostart.hpp"

namespace vornic {

// The login item: a value in HKCU\Software\Microsoft\Windows\CurrentVersion\Run named after the product
// whose data is the program's own path in quotes, with no arguments.
class WinAutostart : public Autostart {
public:
    // The value's name and the command it starts; the defaults are "Vornic" and this program.
    explicit WinAutostart(std::wstring value_name = L"Vornic", std::wstring command = {});
    OsStatus set_enabled(bool enabled) override;

    const std::wstring& command() const { return command_; }

private:
    std::wstring value_name_;
    std::wstring command_;
};

inline constexpr wchar_t kRunKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The full path of the running program.
std::wstring current_program_path();

}  // namespace vornic
