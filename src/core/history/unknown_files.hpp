#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/app_error.hpp"

// A database that was just created (the file was new, empty, or a broken one was moved aside) knows
// none of the image files beside it: they belong to the clips of a database that is gone, and a new
// clip would write over them, since ids start again at 1. They are moved, untouched, into a new folder
// "kept-images-<n>" of the data directory ("images" and "thumbs" inside), never deleted.
namespace vornic {

// Moves "images" and "thumbs" (in data_dir) into a new "kept-images-<n>" folder and makes them again,
// empty, when either holds anything (or cannot be read). Returns the new folder's name, or none when
// both were empty. Io when a folder cannot be made or moved.
Result<std::optional<std::string>> keep_unknown_files(const std::filesystem::path& data_dir);

}  // namespace vornic
