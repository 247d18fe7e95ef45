#pragma once

#include <nlohmann/json.hpp>

namespace vornic {

// Member order matters on the wire (error payloads, settings, clip items), so the core uses the
// order-keeping JSON type throughout.
using Json = nlohmann::ordered_json;

}  // namespace vornic
