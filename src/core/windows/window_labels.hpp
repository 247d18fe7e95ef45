#pragma once

#include <string_view>

namespace vornic {

// At most one window of each label exists; whether the popup or the overlay is open is whether a
// window with that label exists.
inline constexpr std::string_view kPopupLabel = "popup";
inline constexpr std::string_view kOverlayLabel = "overlay";
inline constexpr std::string_view kSettingsLabel = "settings";

}  // namespace vornic
