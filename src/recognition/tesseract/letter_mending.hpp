#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vornic {

// The engine's Indonesian model, which has almost never seen a "q", reads one as "g" ("reguested",
// "guickly") even where English is among the languages. Every word of letters that the dictionary does
// not know, and that it knows with one or all of its g's made q's, is written that way; is_word is asked
// about words in lower case. Every other character of the text stays as it was.
std::string mend_q_read_as_g(std::string text, const std::function<bool(const std::string&)>& is_word);

}  // namespace vornic
