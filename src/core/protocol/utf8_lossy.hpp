#pragma once

#include <string>
#include <string_view>

namespace vornic {

// The bytes as UTF-8 text, each maximal invalid subsequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace vornic
