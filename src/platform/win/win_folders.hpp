#pragma once

#include <string>

#include "ports/folders.hpp"

namespace vornic {

// The known folders LocalAppData, RoamingAppData and Pictures (SHGetKnownFolderPath); the log folder is
// "logs" in the program's identifier folder inside LocalAppData.
class WinFolders : public Folders {
public:
    OsResult<std::filesystem::path> local_data() override;
    OsResult<std::filesystem::path> roaming_config() override;
    OsResult<std::filesystem::path> pictures() override;
    OsResult<std::filesystem::path> log_dir() override;
};

// Starts a file manager on a folder without waiting for it: "explorer" with the folder as its one argument.
class WinLauncher : public Launcher {
public:
    // The program to start; tests give another one.
    explicit WinLauncher(std::wstring program = L"explorer") : program_(std::move(program)) {}
    OsStatus open_folder(const std::filesystem::path& folder) override;

private:
    std::wstring program_;
};

// One argument quoted for a command line so that CommandLineToArgvW and the C runtime read it back
// unchanged, blanks, quotes and trailing backslashes included.
std::wstring quote_argument(const std::wstring& argument);

}  // namespace vornic
