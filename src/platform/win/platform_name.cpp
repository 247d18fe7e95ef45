/*
 * Supplies the Windows name as a string literal, so the returned view stays valid.
 */
#include "platform/platform_name.hpp"

namespace vornic {

std::string_view platform_os_name() { return "windows"; }

}  // namespace vornic
