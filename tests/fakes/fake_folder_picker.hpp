#pragma once

#include <mutex>
#include <vector>

#include "ports/folder_picker.hpp"

namespace vornic::testing {

// A chooser that answers what the test set, and remembers where it was asked to open.
class FakeFolderPicker : public FolderPicker {
public:
    OsResult<std::optional<std::filesystem::path>> pick_folder(const std::filesystem::path& start) override {
        std::lock_guard lock(mutex);
        starts.push_back(start);
        return answer;
    }
    std::mutex mutex;
    std::vector<std::filesystem::path> starts;
    OsResult<std::optional<std::filesystem::path>> answer = std::optional<std::filesystem::path>();
};

}  // namespace vornic::testing
