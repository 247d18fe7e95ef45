#pragma once

#include <string>

#include "base/app_error.hpp"
#include "settings/settings.hpp"
#include "text/json.hpp"

namespace vornic {

// The JSON form of the document, members in their written order.
Json settings_to_json(const Settings& s);

// The file's written form: two-space indentation, members in their written order, an empty array as [],
// non-ASCII characters as UTF-8, no newline after the closing brace. A string that is not valid UTF-8
// cannot be written and fails with Internal.
Result<std::string> settings_to_text(const Settings& s);

}  // namespace vornic
