#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornic {

// Where a search found an image clip: in the words read from it or in one of its codes, and the part
// of them the list shows under the thumbnail.
struct RecognitionMatch {
    bool in_code = false;
    std::string excerpt;  // the line of the text that holds the match, or the code; at most kExcerptScalars
    friend bool operator==(const RecognitionMatch&, const RecognitionMatch&) = default;
};

inline constexpr size_t kExcerptScalars = 120;

// The first place the query occurs by the search's rules (white space around it trimmed, ASCII letters
// in either case, every other character only as itself): the text first, then each code. An excerpt of
// a long line starts up to 40 characters before the match. None when the query is blank or not there.
std::optional<RecognitionMatch> recognition_match(std::string_view query, std::string_view text,
                                                  const std::vector<std::string>& codes);

}  // namespace vornic
