/*
 * Builds and reads the clipboard's HTML data, whose text header gives byte offsets into the same
 * buffer. Building computes the offsets from the known lengths of the header, wrapper and
 * fragment, then writes everything in one pass. Parsing cuts the data at the first NUL, collects
 * the header fields as views into the buffer, converts them to numbers, and checks their order and
 * bounds before it slices out the fragment. Failures come back as an empty optional.
 */
#include "clipboard/cf_html.hpp"

#include <fmt/format.h>

#include <array>

#include "text/utf8.hpp"

namespace vornic {
namespace {

constexpr std::string_view kBefore = "<html>\r\n<body>\r\n<!--StartFragment-->";
constexpr std::string_view kAfter = "<!--EndFragment-->\r\n</body>\r\n</html>";
// The largest value that keeps to the ten digits of {:010}; one more digit would lengthen the
// header and shift every offset computed from it.
constexpr uint64_t kMaxTenDigits = 9'999'999'999;

// The fields whose values are offsets, in the order the header names them.
enum Field { Version, StartHtml, EndHtml, StartFragment, EndFragment, FieldCount };
constexpr std::array<std::string_view, FieldCount> kFieldNames{"Version", "StartHTML", "EndHTML", "StartFragment",
                                                               "EndFragment"};

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string_view trim_spaces(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
        v.remove_suffix(1);
    return v;
}

// A decimal offset, or -1; anything else (no digits, signs, spaces inside, more than 15 digits) is none.
std::optional<int64_t> offset_value(std::string_view v) {
    v = trim_spaces(v);
    if (v == "-1") return -1;
    // Up to 15 digits keep n below 10^15, so the loop cannot overflow int64_t. Leading zeros count
    // as digits: "0000000141" gives 141.
    if (v.empty() || v.size() > 15) return std::nullopt;
    int64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The values are views into the parsed data, so a Header must not outlive that buffer. A field the
// header does not name stays empty.
struct Header {
    std::array<std::optional<std::string_view>, FieldCount> values;
    size_t end = 0;  // the offset of the first byte after the header's last line
};

// Header lines are "Name:value" with a name of letters; the first other line starts the document.
std::optional<Header> read_header(std::string_view data) {
    Header h;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t name_end = pos;
        while (name_end < data.size() && is_letter(data[name_end]))
            ++name_end;
        // A name that is empty, unfinished or not followed by a colon ends the header, as the '<'
        // of "<html>" does.
        if (name_end == pos || name_end == data.size() || data[name_end] != ':') break;
        size_t line_end = data.find_first_of("\r\n", name_end);
        if (line_end == std::string_view::npos) line_end = data.size();
        const std::string_view name = data.substr(pos, name_end - pos);
        const std::string_view value = data.substr(name_end + 1, line_end - name_end - 1);
        // Names outside kFieldNames, such as SourceURL, match nothing here and their lines are
        // skipped.
        for (size_t f = 0; f < FieldCount; ++f) {
            if (name != kFieldNames[f]) continue;
            if (h.values[f]) return std::nullopt;  // named twice: which one is meant cannot be told
            h.values[f] = value;
        }
        pos = line_end;
        // Accepts CRLF, a lone CR or a lone LF as one line ending.
        if (pos < data.size() && data[pos] == '\r') ++pos;
        if (pos < data.size() && data[pos] == '\n') ++pos;
    }
    h.end = pos;
    return h;
}

}  // namespace

std::optional<std::string> build_cf_html(std::string_view fragment) {
    constexpr std::string_view kHeaderForm =
        "Version:0.9\r\nStartHTML:{:010}\r\nEndHTML:{:010}\r\nStartFragment:{:010}\r\nEndFragment:{:010}\r\n";
    // Formatting zeros measures the header: each number is padded to ten digits, so the real
    // offsets give the same 105 bytes. For the fragment "abc", StartFragment is 105 + 36 = 141,
    // EndFragment 144 and EndHTML 180.
    const uint64_t header = fmt::format(fmt::runtime(kHeaderForm), 0, 0, 0, 0).size();
    const uint64_t start_fragment = header + kBefore.size();
    const uint64_t end_fragment = start_fragment + fragment.size();
    const uint64_t end_html = end_fragment + kAfter.size();
    if (end_html > kMaxTenDigits) return std::nullopt;
    std::string out = fmt::format(fmt::runtime(kHeaderForm), header, end_html, start_fragment, end_fragment);
    out.reserve(end_html);
    out += kBefore;
    out += fragment;
    out += kAfter;
    return out;
}

std::optional<std::string> parse_cf_html(std::span<const uint8_t> bytes) {
    std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (const size_t nul = data.find('\0'); nul != std::string_view::npos) data = data.substr(0, nul);
    const auto header = read_header(data);
    if (!header) return std::nullopt;
    const auto& v = header->values;
    if (!v[Version] || trim_spaces(*v[Version]).empty() || !v[StartFragment] || !v[EndFragment]) return std::nullopt;

    std::array<int64_t, FieldCount> at{};
    for (size_t f = StartHtml; f < FieldCount; ++f) {
        if (!v[f]) {
            // Only StartHTML and EndHTML can be absent here, since the fragment fields were
            // required above. Absent counts the same as an explicit -1.
            at[f] = -1;
            continue;
        }
        auto n = offset_value(*v[f]);
        if (!n) return std::nullopt;
        at[f] = *n;
    }
    const auto size = static_cast<int64_t>(data.size());
    const auto after_header = static_cast<int64_t>(header->end);
    const int64_t from = at[StartFragment];
    const int64_t to = at[EndFragment];
    // Must precede the substr below: it rules out -1 and reversed offsets, which would turn into
    // huge values when cast to size_t. An empty fragment, with both offsets equal, is accepted.
    if (from < after_header || to < from || to > size) return std::nullopt;
    // The document offsets come as a pair: both given or both -1.
    if ((at[StartHtml] == -1) != (at[EndHtml] == -1)) return std::nullopt;
    if (at[StartHtml] != -1 &&
        (at[StartHtml] < after_header || at[StartHtml] > from || at[EndHtml] < to || at[EndHtml] > size))
        return std::nullopt;

    const std::string_view fragment = data.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
    if (!is_valid_utf8(fragment)) return std::nullopt;
    return std::string(fragment);
}

}  // namespace vornic
