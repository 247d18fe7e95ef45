#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vornic {

// The JSON text stored for a file list: a compact array of strings (backslashes doubled).
std::string files_to_json_text(const std::vector<std::string>& paths);

// The paths of a stored file list, or why the text is not a JSON array of strings.
std::expected<std::vector<std::string>, std::string> parse_file_list(std::string_view stored);

}  // namespace vornic
