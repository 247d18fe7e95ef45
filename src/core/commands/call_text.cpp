#include "commands/call_text.hpp"

#include <fmt/format.h>

#include "text/strict_json.hpp"

namespace vornic {

std::expected<Json, std::string> read_call_args(std::string_view text) {
    if (text.empty()) return Json::object();
    auto parsed = parse_strict_json(text, kArgsKeptDepth);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    return std::move(parsed->value);
}

std::expected<std::map<std::string, std::string>, std::string> read_call_headers(std::string_view text) {
    std::map<std::string, std::string> headers;
    if (text.empty()) return headers;
    auto parsed = parse_strict_json(text, 1);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    const Json& value = parsed->value;
    if (value.is_null()) return headers;
    if (!value.is_object()) return std::unexpected(std::string("expected an object of header values"));
    for (const auto& [name, v] : value.items()) {
        if (!v.is_string()) return std::unexpected(fmt::format("header {} is not a string", Json(name).dump()));
        headers.emplace(name, v.get<std::string>());
    }
    return headers;
}

}  // namespace vornic
