/*
 * Recurses only where both sides are objects; an object patch over an absent or null member is
 * copied in whole.
 */
#include "settings/merge_patch.hpp"

namespace vornic {

void merge_patch(Json& target, const Json& patch) {
    if (target.is_object() && patch.is_object()) {
        for (auto it = patch.begin(); it != patch.end(); ++it) {
            Json& member = target[it.key()];  // added as null when absent
            merge_patch(member, it.value());
        }
        return;
    }
    target = patch;
}

}  // namespace vornic
