#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ports/clock.hpp"

namespace vornic {

// Replaces {yyyy}, then {MM}, {dd}, {HH}, {mm}, {ss} (case-sensitive, every occurrence) by the local
// time; any other text, other braces included, stays as it is.
std::string expand_file_name_pattern(std::string_view pattern, const LocalTime& t);

// The folder for saved captures: saveDir when it is set and not blank (used as written, as UTF-8 text),
// otherwise "Vornic" inside the Pictures folder; none when neither is known.
std::optional<std::filesystem::path> capture_save_folder(const std::optional<std::string>& save_dir,
                                                         const std::optional<std::filesystem::path>& pictures);

// NAME.png, or NAME_2.png, NAME_3.png ... for the first name nothing exists under. NAME is UTF-8 text.
std::filesystem::path unused_capture_path(const std::filesystem::path& folder, const std::string& name);

}  // namespace vornic
