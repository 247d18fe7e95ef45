#include "recognized_text.hpp"

namespace vornic {

std::string tidy_recognized_text(std::string_view raw) {
    std::string out;
    while (!raw.empty()) {
        const size_t end = raw.find('\n');
        std::string_view line = raw.substr(0, end);
        raw = end == std::string_view::npos ? std::string_view() : raw.substr(end + 1);
        const size_t first = line.find_first_not_of(" \t\r\f\v");
        if (first == std::string_view::npos) continue;
        line = line.substr(first, line.find_last_not_of(" \t\r\f\v") - first + 1);
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

}  // namespace vornic
