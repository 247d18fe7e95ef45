#pragma once

#include <string_view>

namespace vornic::log_target {

// Each module logs under its own target below vornic_lib.
inline constexpr std::string_view app = "vornic_lib";
inline constexpr std::string_view settings = "vornic_lib::settings";
inline constexpr std::string_view tray = "vornic_lib::tray";
inline constexpr std::string_view platform_win = "vornic_lib::platform::win";
inline constexpr std::string_view platform_x11 = "vornic_lib::platform::x11";
inline constexpr std::string_view clipboard = "vornic_lib::clipboard";
inline constexpr std::string_view shortcuts = "vornic_lib::shortcuts";
inline constexpr std::string_view commands = "vornic_lib::commands";
inline constexpr std::string_view capture = "vornic_lib::capture";
inline constexpr std::string_view exec = "vornic_lib::exec";

// The platform's own target: the watcher's lines name the system they come from.
constexpr std::string_view platform(std::string_view os_name) {
    return os_name == "windows" ? platform_win : platform_x11;
}

}  // namespace vornic::log_target
