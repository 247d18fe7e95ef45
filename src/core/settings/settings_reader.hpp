#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "settings/settings.hpp"
#include "text/json.hpp"

namespace vornic {

// Reads a JSON value as the settings document. Missing sections and members take their defaults, unknown
// members are ignored at any level, a wrong type is an error (an integer member takes only a whole
// number without decimal point or exponent, within its type), null is allowed only for the shortcuts and
// saveDir, and an array stands for an object whose members are given in their written order. The error
// text names the member path ("history.maxItems"), what was expected and what was found. Limits are not
// clamped here.
std::expected<Settings, std::string> read_settings(const Json& value);

// The same for the text of a settings file: exactly one JSON value, no member given twice in any object.
// Errors also name the line and column.
std::expected<Settings, std::string> read_settings_text(std::string_view text);

}  // namespace vornic
