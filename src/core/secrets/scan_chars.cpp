#include "secrets/scan_chars.hpp"

#include "text/ascii.hpp"

namespace vornic {

bool contains_word(std::string_view text, std::string_view word) {
    if (word.empty() || text.size() < word.size()) return false;
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        if (!at_boundary(text, i)) continue;
        if (!ascii_iequal(text.substr(i, word.size()), word)) continue;
        const size_t end = i + word.size();
        if (end == text.size() || !is_alnum(text[end])) return true;
    }
    return false;
}

}  // namespace vornic
