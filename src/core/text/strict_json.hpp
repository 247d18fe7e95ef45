#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>

#include "text/json.hpp"

namespace vornic {

// Where a value of the text starts (1-based line and byte column), and for a number the
// number as written, so a message can show "1e2" rather than the parsed 100.0.
struct TextSpot {
    size_t line = 1;
    size_t column = 1;
    std::string number;
};

// Keyed by JSON pointer: "" for the document, "/history/maxItems", "/3/1" for positional elements.
using TextSpots = std::unordered_map<std::string, TextSpot>;

struct StrictJson {
    Json value;
    TextSpots spots;
};

// Parses the text as exactly one JSON value (whitespace around it, nothing else) and rejects a member
// given twice in any object. Only the levels a reader looks at are kept; anything nested deeper is still
// checked but kept as an empty container of its kind, since deep copies of it could exhaust the stack. The
// error text names the line and column. kept_depth counts the levels kept below the document: four for
// the settings document (section, member, element of a list, member of such an element); a caller whose
// document sits one level down, inside a command's arguments, keeps one more.
inline constexpr size_t kSettingsKeptDepth = 4;
std::expected<StrictJson, std::string> parse_strict_json(std::string_view text, size_t kept_depth = kSettingsKeptDepth);

// One JSON pointer segment for a member name ("~" and "/" escaped) or an element index.
std::string pointer_segment(std::string_view name);

}  // namespace vornic
