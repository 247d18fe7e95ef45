#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornic::x11 {

// The names in a WM_CLASS value: the instance and the class, each ended by a NUL (the last NUL may be
// missing). Empty names are left out.
std::vector<std::string> wm_class_names(std::string_view value);

}  // namespace vornic::x11
