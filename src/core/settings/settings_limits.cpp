#include "settings/settings_limits.hpp"

#include <algorithm>

namespace vornic {

Settings clamp_history_limits(Settings s) {
    s.history.max_items = std::clamp(s.history.max_items, kMinMaxItems, kMaxMaxItems);
    s.history.max_text_bytes = std::clamp(s.history.max_text_bytes, kMinMaxTextBytes, kMaxMaxTextBytes);
    s.history.max_image_bytes = std::clamp(s.history.max_image_bytes, kMinMaxImageBytes, kMaxMaxImageBytes);
    s.history.secret_expiry_minutes = std::min(s.history.secret_expiry_minutes, kMaxSecretExpiryMinutes);
    return s;
}

}  // namespace vornic
