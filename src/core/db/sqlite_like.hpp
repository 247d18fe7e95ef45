#pragma once

#include <cstdint>
#include <string_view>

#include "base/app_error.hpp"

struct sqlite3;

namespace vornic {

// SQLite's LIKE, rule for rule: "%" any run of characters, "_" one character, an optional escape
// character, ASCII letters equal regardless of case and every other character only to itself. The text
// and the pattern end at their first NUL byte, as they do for SQLite's own function.
// escape is 0 when the pattern has none.
bool like_matches(std::string_view pattern, std::string_view text, uint32_t escape);

// Replaces LIKE on this connection with like_matches. SQLite's own function copies every text it
// is given to add a terminating NUL and searches with strcspn; reading the stored bytes in place
// makes a search over the whole history several times faster.
Status install_like(sqlite3* db);

}  // namespace vornic
