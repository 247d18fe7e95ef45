#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The Windows clipboard's "HTML Format": a header of "Name:value" lines (Version, StartHTML, EndHTML,
// StartFragment, EndFragment, optionally StartSelection, EndSelection, SourceURL) followed by a UTF-8
// HTML document. Each offset counts bytes from the start of the data; the fragment is the part of the
// document that was copied.
namespace vornic {

// The data for an HTML fragment: the header, then the fragment inside <html><body> between the
// StartFragment and EndFragment comments, offsets written with ten digits. None when the document
// would be too large for ten digits.
std::optional<std::string> build_cf_html(std::string_view fragment);

// The fragment the data names. The data ends at its first NUL (clipboard blocks are padded). None when
// the header lacks Version, StartFragment or EndFragment, names a field twice, holds an offset that is
// not a decimal number, when the offsets are out of order or point into the header or past the end of
// the data (StartHTML and EndHTML may both be -1: no document context), or when the fragment is not
// valid UTF-8.
std::optional<std::string> parse_cf_html(std::span<const uint8_t> data);

}  // namespace vornic
