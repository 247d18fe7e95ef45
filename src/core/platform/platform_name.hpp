#pragma once

#include <string_view>

namespace vornic {

// "windows" or "linux": the platform the program was built for. Defined by the platform folder.
std::string_view platform_os_name();

}  // namespace vornic
