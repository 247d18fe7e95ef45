#pragma once

#include "settings/settings.hpp"
#include "util/json.hpp"

namespace vornic {

// The JSON form of the document, members in their written order.
Json settings_to_json(const Settings& s);

}  // namespace vornic
