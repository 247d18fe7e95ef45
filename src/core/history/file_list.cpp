#include "history/file_list.hpp"

#include "text/json.hpp"

namespace vornic {

std::string files_to_json_text(const std::vector<std::string>& paths) {
    Json array = Json::array();
    for (const auto& p : paths)
        array.push_back(p);
    // Paths come from outside; an invalid UTF-8 sequence is replaced rather than failing the record.
    return array.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::expected<std::vector<std::string>, std::string> parse_file_list(std::string_view stored) {
    Json list = Json::parse(stored, nullptr, /*allow_exceptions=*/false);
    if (list.is_discarded() || !list.is_array()) return std::unexpected("stored file list is not a JSON array");
    std::vector<std::string> paths;
    paths.reserve(list.size());
    for (const Json& p : list) {
        if (!p.is_string()) return std::unexpected("stored file list holds a value that is not a string");
        paths.push_back(p.get<std::string>());
    }
    return paths;
}

}  // namespace vornic
