#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The byte forms of the clipboard targets: file lists as URIs, text as UTF-8 or Latin-1, HTML.
namespace vornic::x11 {

// Local paths of a text/uri-list: one URI a line (CRLF, a bare LF is accepted too), lines starting
// with '#' are comments. Only file URIs of this machine count (no host, "localhost" or this host's
// name); each is percent-decoded into an absolute path. A URI with a broken or NUL escape is left out.
std::vector<std::string> parse_uri_list(std::string_view data);

// x-special/gnome-copied-files: "copy" or "cut" on the first line, then one URI a line.
std::vector<std::string> parse_gnome_copied_files(std::string_view data);

// "file://" and the path with every byte but the unreserved characters and '/' percent-encoded.
std::string file_uri(std::string_view path);
// text/uri-list of the paths: each URI followed by CRLF.
std::string uri_list_of(const std::vector<std::string>& paths);
// "copy", then each path's URI on a line of its own.
std::string gnome_copied_files_of(const std::vector<std::string>& paths);

// UTF-8 text up to its first NUL; none when that is not valid UTF-8.
std::optional<std::string> utf8_text_of(std::span<const uint8_t> data);
// text/html as UTF-8: UTF-16 when it starts with a byte order mark (some browsers write it so), UTF-8
// otherwise (a UTF-8 byte order mark is dropped); it ends at its first NUL. None when the UTF-8 is not
// valid or the UTF-16 has an odd length.
std::optional<std::string> html_text_of(std::span<const uint8_t> data);
// Latin-1 text up to its first NUL, as UTF-8.
std::string latin1_to_utf8(std::span<const uint8_t> data);
// The Latin-1 form of UTF-8 text; none when a character lies beyond U+00FF or the text is not valid UTF-8.
std::optional<std::string> utf8_to_latin1(std::string_view text);

}  // namespace vornic::x11
