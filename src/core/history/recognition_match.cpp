#include "history/recognition_match.hpp"

#include <algorithm>

#include "history/clip_text.hpp"

namespace vornic {
namespace {

constexpr size_t kBeforeMatch = 40;

char fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

size_t find_folded(std::string_view text, std::string_view query) {
    auto at = std::search(text.begin(), text.end(), query.begin(), query.end(),
                          [](char a, char b) { return fold(a) == fold(b); });
    return at == text.end() ? std::string_view::npos : size_t(at - text.begin());
}

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of the scalar `count` scalars before `at` (or the start of the text).
size_t scalars_before(std::string_view text, size_t at, size_t count) {
    while (at > 0 && count > 0) {
        --at;
        while (at > 0 && continuation(text[at]))
            --at;
        --count;
    }
    return at;
}

std::string excerpt_at(std::string_view line, size_t match) {
    // A line that fits is shown whole; a longer one from a little before the match.
    if (first_scalars(line, kExcerptScalars).size() == line.size()) return std::string(line);
    return std::string(first_scalars(line.substr(scalars_before(line, match, kBeforeMatch)), kExcerptScalars));
}

}  // namespace

std::optional<RecognitionMatch> recognition_match(std::string_view query, std::string_view text,
                                                  const std::vector<std::string>& codes) {
    query = trim_unicode_whitespace(query);
    if (query.empty()) return std::nullopt;
    if (const size_t at = find_folded(text, query); at != std::string_view::npos) {
        const size_t start = text.rfind('\n', at) == std::string_view::npos ? 0 : text.rfind('\n', at) + 1;
        const size_t end = std::min(text.find('\n', at + query.size() - 1), text.size());
        // A match across line ends is shown from the line it starts on.
        const std::string_view line = text.substr(start, std::max(end, at + query.size()) - start);
        return RecognitionMatch{false, excerpt_at(line, at - start)};
    }
    for (const auto& code : codes)
        if (const size_t at = find_folded(code, query); at != std::string_view::npos)
            return RecognitionMatch{true, excerpt_at(code, at)};
    return std::nullopt;
}

}  // namespace vornic
