#pragma once

#include <filesystem>
#include <optional>

#include "base/os_result.hpp"

namespace vornic {

// The system's folder chooser, shown over the settings window. The call returns when the user has
// chosen a folder (its path) or cancelled (none); an error text when no chooser can be shown. Safe
// from any thread; the chooser itself runs on the UI thread.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    virtual OsResult<std::optional<std::filesystem::path>> pick_folder(const std::filesystem::path& start) = 0;
};

}  // namespace vornic
