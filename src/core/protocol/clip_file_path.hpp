#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vornic {

// A clip's image file inside the store's "images" or "thumbs" folder: its decimal id and ".png".
// The name is made from the number alone, never from request text.
inline std::filesystem::path clip_file_path(const std::filesystem::path& folder, int64_t id) {
    return folder / (std::to_string(id) + ".png");
}

}  // namespace vornic
