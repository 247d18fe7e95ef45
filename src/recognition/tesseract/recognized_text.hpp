#pragma once

#include <string>
#include <string_view>

namespace vornic {

// The engine's text as it is stored: each line without the spaces around it, lines of nothing but
// white space left out, one line end between lines and none at the end.
std::string tidy_recognized_text(std::string_view raw);

}  // namespace vornic
