#include "wm_class.hpp"

namespace vornic::x11 {

std::vector<std::string> wm_class_names(std::string_view value) {
    std::vector<std::string> names;
    while (!value.empty() && names.size() < 2) {
        const size_t end = value.find('\0');
        const std::string_view name = value.substr(0, end);
        if (!name.empty()) names.emplace_back(name);
        if (end == std::string_view::npos) break;
        value.remove_prefix(end + 1);
    }
    return names;
}

}  // namespace vornic::x11
