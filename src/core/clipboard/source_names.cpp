#include "clipboard/source_names.hpp"

#include <algorithm>

#include "text/ascii.hpp"

namespace vornic {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void add_once(std::vector<std::string>& names, std::string name) {
    if (name.empty()) return;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

}  // namespace

std::string name_without_version(std::string_view name) {
    // Walk back over digit runs joined by dots: "2.10", "3.11", "1.2.2".
    size_t start = name.size();
    bool dotted = false;
    for (;;) {
        size_t digits = start;
        while (digits > 0 && is_digit(name[digits - 1]))
            --digits;
        if (digits == start) break;  // a run must have digits
        start = digits;
        if (start > 0 && name[start - 1] == '.' && start > 1 && is_digit(name[start - 2])) {
            --start;
            dotted = true;
            continue;
        }
        break;
    }
    if (start == name.size() || start == 0) return std::string(name);
    size_t base = start;
    if (name[start - 1] == '-' || name[start - 1] == '_')
        base = start - 1;
    else if (!dotted)
        return std::string(name);
    if (base == 0) return std::string(name);
    return std::string(name.substr(0, base));
}

SourceNames source_names(const std::optional<std::string>& executable, const std::vector<std::string>& window_class) {
    SourceNames names;
    if (executable) {
        add_once(names.matched, *executable);
        add_once(names.matched, name_without_version(*executable));
    }
    for (const auto& n : window_class)
        add_once(names.matched, n);
    // WM_CLASS holds the instance first and the class second; the class is the program's proper name.
    if (!window_class.empty()) {
        std::string shown = name_without_version(window_class.back());
        if (!shown.empty()) names.shown = std::move(shown);
    }
    if (!names.shown && executable && !executable->empty()) names.shown = *executable;
    return names;
}

bool is_ignored_source(const SourceNames& names, const std::vector<std::string>& ignored) {
    return std::any_of(names.matched.begin(), names.matched.end(), [&](const std::string& name) {
        return std::any_of(ignored.begin(), ignored.end(), [&](const std::string& e) { return ascii_iequal(name, e); });
    });
}

}  // namespace vornic
