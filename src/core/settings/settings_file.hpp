#pragma once

#include <filesystem>

#include "app/logger.hpp"
#include "base/app_error.hpp"
#include "settings/settings.hpp"

namespace vornic {

// Reads "settings.json" at start-up; never fails. A missing, unreadable or non-UTF-8 file is replaced by the
// defaults without a word. A file that is not a valid document is logged, copied to "settings.json.bak" and
// replaced by the defaults. A valid one is returned with its limits clamped; the file itself is left as it is.
Settings load_settings(const std::filesystem::path& path, Logger& log);

// Writes the document in its written form to "settings.json.tmp" beside the path and moves it over the
// file, so the file always holds one whole document. Saves from several threads run one at a time.
Status save_settings(const std::filesystem::path& path, const Settings& settings);

}  // namespace vornic
