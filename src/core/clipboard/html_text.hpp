#pragma once

#include <string>
#include <string_view>

namespace vornic {

// The plain text of an HTML document or fragment, for a copy that offers HTML and no text: tags,
// comments and the content of script, style, head and template elements are left out; runs of white
// space become one space (kept as they are inside pre and textarea); line-breaking elements (br, p,
// div, li, headings, table rows …) start a new line and table cells are separated by a tab; character
// references (&amp;, &#233;, &#x1F600; and the common named ones) become their characters, a reference
// to no valid character becomes U+FFFD and an unknown name is kept as written. The text is trimmed at
// both ends. Invalid UTF-8 in the input becomes U+FFFD.
std::string html_to_text(std::string_view html);

}  // namespace vornic
