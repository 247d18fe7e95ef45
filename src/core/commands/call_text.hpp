#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "text/json.hpp"
#include "text/strict_json.hpp"

namespace vornic {

// Levels of the arguments text that are kept: the arguments object itself, then a settings patch with
// the levels of the settings document.
inline constexpr size_t kArgsKeptDepth = kSettingsKeptDepth + 1;

// The texts a page sends with a call, read before the dispatcher sees them. Both are read strictly: one
// JSON value, nothing around it but white space, no member twice. The error text is what the page is
// answered (without the command's name, which the caller adds).

// The arguments: an empty text stands for no arguments, like an empty object.
std::expected<Json, std::string> read_call_args(std::string_view text);

// The request headers of a raw-body call: one JSON object of string values; an empty text or null means
// none. Names are kept as sent; the dispatcher compares them without letter case.
std::expected<std::map<std::string, std::string>, std::string> read_call_headers(std::string_view text);

}  // namespace vornic
