#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "ports/autostart.hpp"
#include "ports/folders.hpp"

namespace vornic::x11 {

// The login item as a desktop entry in the autostart folder of the user's config folder
// ($XDG_CONFIG_HOME/autostart), which desktop sessions start at login.
class XdgAutostart : public Autostart {
public:
    static constexpr std::string_view kFileName = "com.vornic-app.desktop.desktop";

    // The entry starts the executable, without arguments; an error in its place is reported on enable.
    XdgAutostart(Folders& folders, OsResult<std::filesystem::path> executable);

    // Enabling writes the entry atomically (a temporary file renamed over it); disabling removes it.
    OsStatus set_enabled(bool enabled) override;
    OsResult<std::filesystem::path> entry_path();

private:
    Folders& folders_;
    OsResult<std::filesystem::path> executable_;
};

// The desktop entry that starts the program; an error when the path cannot be written in one (not UTF-8).
OsResult<std::string> autostart_entry(const std::filesystem::path& executable);
// One argument of an Exec line: double-quoted with the characters the desktop-entry rules name escaped,
// then escaped again as a desktop-entry string value.
std::string exec_argument(std::string_view argument);
// This process's own executable (/proc/self/exe).
OsResult<std::filesystem::path> own_executable();

}  // namespace vornic::x11
