/*
 * Translates clipboard data between the byte formats of X11 programs and the UTF-8 strings and
 * path lists used here. Incoming file lists are split into lines, and each line goes through URI
 * parsing and percent decoding; lines that name no local file are dropped without failing the
 * list. Outgoing lists take the reverse way through one URI encoder. The text readers stop at the
 * first NUL.
 */
#include "clipboard_formats.hpp"

#include <strings.h>
#include <unistd.h>

#include <climits>
#include <utility>

#include "text/utf16.hpp"
#include "text/utf8.hpp"

namespace vornic::x11 {
namespace {

bool iequal_ascii(std::string_view a, std::string_view b) {
    // Sizes are compared first because the views need not end with a NUL and strncasecmp must stay
    // inside both.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool is_this_host(std::string_view host) {
    if (host.empty() || iequal_ascii(host, "localhost")) return true;
    char name[HOST_NAME_MAX + 1] = {};
    // One byte of the zeroed buffer is withheld, so the name stays terminated even when it is cut
    // short.
    return gethostname(name, sizeof name - 1) == 0 && iequal_ascii(host, name);
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out.push_back(s[i]);
            continue;
        }
        // Both digits must be there: in "%41" the last index is 2, below the size 3, and the
        // result is 4 * 16 + 1 = 65, "A"; "%4" is refused.
        if (i + 2 >= s.size()) return std::nullopt;
        const int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
        // An encoded NUL is refused because it would cut the path short in system calls.
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

// The local path of a file URI, or none.
std::optional<std::string> local_path_of(std::string_view uri) {
    constexpr std::string_view kScheme = "file:";
    if (uri.size() < kScheme.size() || !iequal_ascii(uri.substr(0, kScheme.size()), kScheme)) return std::nullopt;
    std::string_view rest = uri.substr(kScheme.size());
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos || !is_this_host(rest.substr(0, slash))) return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/')) return std::nullopt;
    // The query and fragment are cut before decoding, so an encoded "%3F" stays a question mark
    // within the file name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    auto path = percent_decode(rest);
    if (!path) return std::nullopt;
    // Names that are not UTF-8 are kept readable, as the other platform does with unpaired surrogates.
    return to_valid_utf8(*path);
}

// Each line of the data without its line end; trailing NULs some owners add are not part of it.
template <typename F>
void for_each_line(std::string_view data, F&& f) {
    while (!data.empty() && data.back() == '\0')
        data.remove_suffix(1);
    while (!data.empty()) {
        const size_t end = data.find('\n');
        std::string_view line = data.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Empty lines are passed on too; skipping them is left to the callback.
        f(line);
        if (end == std::string_view::npos) break;
        data.remove_prefix(end + 1);
    }
}

void append_path_of(std::vector<std::string>& paths, std::string_view line) {
    // Lines starting with "#" are comments in a URI list.
    if (line.empty() || line.starts_with('#')) return;
    if (auto path = local_path_of(line)) paths.push_back(std::move(*path));
}

}  // namespace

std::vector<std::string> parse_uri_list(std::string_view data) {
    std::vector<std::string> paths;
    for_each_line(data, [&](std::string_view line) { append_path_of(paths, line); });
    return paths;
}

std::vector<std::string> parse_gnome_copied_files(std::string_view data) {
    std::vector<std::string> paths;
    bool first = true;
    for_each_line(data, [&](std::string_view line) {
        // The first line is dropped whatever it says, so a list without an action line would lose
        // its first file.
        if (std::exchange(first, false)) return;  // the action: "copy" or "cut"
        append_path_of(paths, line);
    });
    return paths;
}

std::string file_uri(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    uri.reserve(uri.size() + path.size() * 3);
    for (char ch : path) {
        // As a signed char, a byte above 0x7F would be negative and the shift below would index
        // outside the digit table.
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            uri.push_back(ch);
        } else {
            uri.push_back('%');
            uri.push_back(kHex[c >> 4]);
            uri.push_back(kHex[c & 15]);
        }
    }
    return uri;
}

std::string uri_list_of(const std::vector<std::string>& paths) {
    std::string out;
    for (const auto& p : paths)
        out += file_uri(p) + "\r\n";
    return out;
}

// The newline goes before each URI, so the data does not end with one; parse_gnome_copied_files
// reads this form back.
std::string gnome_copied_files_of(const std::vector<std::string>& paths) {
    std::string out = "copy";
    for (const auto& p : paths)
        out += "\n" + file_uri(p);
    return out;
}

std::optional<std::string> utf8_text_of(std::span<const uint8_t> data) {
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // Without a NUL the whole text is kept. Bytes after a NUL are not checked for validity.
    text = text.substr(0, text.find('\0'));
    if (!is_valid_utf8(text)) return std::nullopt;
    return std::string(text);
}

// A leading byte order mark chooses UTF-16 in either byte order; without one the data must be
// valid UTF-8.
std::optional<std::string> html_text_of(std::span<const uint8_t> data) {
    const bool little = data.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    const bool big = data.size() >= 2 && data[0] == 0xFE && data[1] == 0xFF;
    if (little || big) {
        if (data.size() % 2 != 0) return std::nullopt;
        std::u16string units;
        // The mark takes one unit, and a size of at least 2 keeps this subtraction from wrapping.
        units.reserve(data.size() / 2 - 1);
        for (size_t i = 2; i + 1 < data.size(); i += 2) {
            const auto unit =
                static_cast<char16_t>(little ? data[i] | (data[i + 1] << 8) : (data[i] << 8) | data[i + 1]);
            if (unit == 0) break;
            units.push_back(unit);
        }
        return utf16_to_utf8(units);
    }
    if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) data = data.subspan(3);
    return utf8_text_of(data);
}

std::string latin1_to_utf8(std::span<const uint8_t> data) {
    std::string out;
    out.reserve(data.size());
    for (uint8_t b : data) {
        if (b == 0) break;
        // A Latin-1 byte equals its code point, so 0xE9 becomes the two bytes C3 A9.
        append_utf8(out, b);
    }
    return out;
}

std::optional<std::string> utf8_to_latin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const Utf8Step step = decode_utf8(text, pos);
        // One character above U+00FF, such as the euro sign U+20AC, fails the whole text, so
        // nothing is replaced or lost unnoticed.
        if (!step.valid || step.code_point > 0xFF) return std::nullopt;
        out.push_back(static_cast<char>(step.code_point));
        pos += step.length;
    }
    return out;
}

}  // namespace vornic::x11
