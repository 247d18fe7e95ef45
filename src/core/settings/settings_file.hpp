#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/app_error.hpp"
#include "settings/settings.hpp"

namespace vornic {

struct LoadedSettings {
    Settings settings;
    // Why the file held no valid document; it was then copied to "settings.json.bak". Start-up logs it.
    std::optional<std::string> invalid;
};

// Reads "settings.json" at start-up; never fails. A missing file (or a folder in its place) is replaced by
// the defaults without a word. A file that cannot be read, is not UTF-8 or is not a valid document is kept
// as "settings.json.bak" (moved there when it cannot be read, copied otherwise) and replaced by the
// defaults, and the text says why. A valid one is returned with its limits clamped; the file
// itself is left as it is.
LoadedSettings load_settings(const std::filesystem::path& path);

// Writes the document in its written form to "settings.json.tmp" beside the path and moves it over the
// file, so the file always holds one whole document. Saves from several threads run one at a time.
Status save_settings(const std::filesystem::path& path, const Settings& settings);

}  // namespace vornic
