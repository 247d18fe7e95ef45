#pragma once

#include <filesystem>

#include "base/os_result.hpp"

namespace vornic {

// Per-user folders of the system. The first three are base folders; the program adds its own identifier.
class Folders {
public:
    virtual ~Folders() = default;
    virtual OsResult<std::filesystem::path> local_data() = 0;
    virtual OsResult<std::filesystem::path> roaming_config() = 0;
    virtual OsResult<std::filesystem::path> pictures() = 0;
    // The program's own log folder, its identifier already in it: each system places it its own way
    // ("…/Local/<identifier>/logs" on Windows, "$XDG_STATE_HOME/<identifier>" on Linux).
    virtual OsResult<std::filesystem::path> log_dir() = 0;
};

// Opens a folder in the system's file manager without waiting for it.
class Launcher {
public:
    virtual ~Launcher() = default;
    // The system's error text when the file manager cannot be started.
    virtual OsStatus open_folder(const std::filesystem::path& folder) = 0;
};

}  // namespace vornic
