#pragma once

#include <cstddef>
#include <string_view>

// Byte classes the rules share. Secrets are ASCII; every other byte is a separator to them.
namespace vornic {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_alnum(char c) { return is_digit(c) || is_upper(c) || is_lower(c); }
constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The end of the run of bytes from `from` for which pred holds.
template <typename Pred>
size_t run_end(std::string_view s, size_t from, Pred pred) {
    while (from < s.size() && pred(s[from]))
        ++from;
    return from;
}

// The same, looking at no more than `limit` bytes: a rule that only needs to know whether a run is
// longer than some length stops there, so runs that repeat a rule's start cost no more than once.
template <typename Pred>
size_t run_end_within(std::string_view s, size_t from, size_t limit, Pred pred) {
    const size_t stop = s.size() - from > limit ? from + limit : s.size();
    while (from < stop && pred(s[from]))
        ++from;
    return from;
}

// Whether a word of `text` could start at `at`: at the start or after a byte that is no letter or digit.
inline bool at_boundary(std::string_view text, size_t at) { return at == 0 || !is_alnum(text[at - 1]); }

// Whether `word` occurs in `text` as a whole word, ASCII case ignored.
bool contains_word(std::string_view text, std::string_view word);

}  // namespace vornic
