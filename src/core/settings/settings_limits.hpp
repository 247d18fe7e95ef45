#pragma once

#include <cstdint>

#include "settings/settings.hpp"

namespace vornic {

// The ranges every stored document keeps its history limits in.
inline constexpr uint32_t kMinMaxItems = 50;
inline constexpr uint32_t kMaxMaxItems = 5000;
inline constexpr uint64_t kMinMaxTextBytes = 1024;
inline constexpr uint64_t kMaxMaxTextBytes = 10485760;
inline constexpr uint64_t kMinMaxImageBytes = 1048576;
inline constexpr uint64_t kMaxMaxImageBytes = 209715200;

// Forces maxItems, maxTextBytes, maxImageBytes and secretExpiryMinutes (at most a week) into their ranges; a
// value outside becomes the nearest bound.
Settings clamp_history_limits(Settings s);

}  // namespace vornic
