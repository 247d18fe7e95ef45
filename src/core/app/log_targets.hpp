/*
 * Names the targets that log lines are filed under: compile-time string views over literals, so
 * using one allocates nothing, with "::" paths that place each module's target below the root
 * target "vornic_lib".
 */
#pragma once

#include <string_view>

namespace vornic::log_target {

// Each module logs under its own target below vornic_lib.
inline constexpr std::string_view app = "vornic_lib";
inline constexpr std::string_view settings = "vornic_lib::settings";
inline constexpr std::string_view tray = "vornic_lib::tray";
inline constexpr std::string_view platform_win = "vornic_lib::platform::win";
inline constexpr std::string_view clipboard = "vornic_lib::clipboard";
inline constexpr std::string_view shortcuts = "vornic_lib::shortcuts";
inline constexpr std::string_view commands = "vornic_lib::commands";
inline constexpr std::string_view capture = "vornic_lib::capture";

}  // namespace vornic::log_target
