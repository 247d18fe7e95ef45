#pragma once

#include <string>
#include <string_view>

namespace vornic {

// The resource path of a request on the vornic scheme as the routes see it. `raw` is the path as it
// arrived, possibly with a query: the query is dropped, an empty path becomes "/", percent triplets
// with two hexadecimal digits become their byte (anything else stays as written) and the bytes are
// read as UTF-8 with U+FFFD for invalid sequences. Pages percent-encode the slash of "thumb/42",
// so decoding comes before splitting.
std::string decode_resource_path(std::string_view raw);

}  // namespace vornic
