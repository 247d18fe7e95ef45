#include "letter_mending.hpp"

#include <vector>

namespace vornic {
namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The word with the g's at the given places made q's, keeping their case.
std::string with_q(std::string word, const std::vector<size_t>& places) {
    for (size_t at : places)
        word[at] = word[at] == 'G' ? 'Q' : 'q';
    return word;
}

std::string lowered(std::string word) {
    for (char& c : word)
        c = lower(c);
    return word;
}

}  // namespace

std::string mend_q_read_as_g(std::string text, const std::function<bool(const std::string&)>& is_word) {
    for (size_t start = 0; start < text.size();) {
        if (!is_letter(text[start])) {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < text.size() && is_letter(text[end]))
            ++end;
        // A word glued to other letters (UTF-8 bytes) is not a word of these alphabets alone.
        const bool whole = (start == 0 || static_cast<unsigned char>(text[start - 1]) < 0x80) &&
                           (end == text.size() || static_cast<unsigned char>(text[end]) < 0x80);
        const std::string word = text.substr(start, end - start);
        std::vector<size_t> gs;
        for (size_t i = 0; i < word.size(); ++i)
            if (lower(word[i]) == 'g') gs.push_back(i);
        if (whole && word.size() >= 3 && !gs.empty() && gs.size() <= 3 && !is_word(lowered(word))) {
            std::vector<std::vector<size_t>> tries;
            for (size_t g : gs)
                tries.push_back({g});
            if (gs.size() > 1) tries.push_back(gs);
            for (const auto& places : tries) {
                const std::string mended = with_q(word, places);
                if (is_word(lowered(mended))) {
                    text.replace(start, word.size(), mended);
                    break;
                }
            }
        }
        start = end;
    }
    return text;
}

}  // namespace vornic
