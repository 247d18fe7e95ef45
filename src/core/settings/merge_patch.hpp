#pragma once

#include "text/json.hpp"

namespace vornic {

// Merges a patch into a JSON value in place: objects merge member by member (in the patch's order,
// adding absent members), anything else replaces the target. An array replaces the whole array, and
// null sets a member to null rather than removing it.
void merge_patch(Json& target, const Json& patch);

}  // namespace vornic
