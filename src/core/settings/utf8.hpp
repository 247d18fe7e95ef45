#pragma once

#include <string>
#include <string_view>

namespace vornic {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view s);

// The text with every byte that does not belong to a valid sequence replaced by U+FFFD, so messages that
// quote raw input stay valid text in logs and JSON answers.
std::string to_valid_utf8(std::string_view s);

}  // namespace vornic
