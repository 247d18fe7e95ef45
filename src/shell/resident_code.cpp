#include "resident_code.hpp"

#include <charconv>

namespace vornic {
namespace {

struct Mapping {
    AddressRange range;
    bool candidate = false;
    bool own_pages = false;  // a page of its own: written into (anonymous), swapped or locked
};

bool parse_hex(std::string_view text, uint64_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string_view next_word(std::string_view& line) {
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    const size_t end = line.find(' ');
    std::string_view word = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    return word;
}

// A mapping's first line: "start-end perms offset dev inode [path]". False when it is not one.
bool parse_head(std::string_view line, Mapping& out) {
    const std::string_view range = next_word(line);
    const std::string_view perms = next_word(line);
    const std::string_view offset = next_word(line);
    const std::string_view device = next_word(line);
    const std::string_view inode = next_word(line);
    const size_t dash = range.find('-');
    uint64_t start = 0, end = 0;
    if (dash == std::string_view::npos || !parse_hex(range.substr(0, dash), start) ||
        !parse_hex(range.substr(dash + 1), end) || end <= start || perms.size() != 4 || offset.empty() ||
        device.find(':') == std::string_view::npos || inode.empty())
        return false;
    const size_t path_start = line.find_first_not_of(' ');
    const std::string_view path = path_start == std::string_view::npos ? std::string_view{} : line.substr(path_start);
    const bool read_only_private = perms[0] == 'r' && perms[1] == '-' && perms[3] == 'p';
    const bool regular_file = path.starts_with('/') && !path.starts_with("/dev/") && !path.starts_with("/memfd:") &&
                              !path.ends_with(" (deleted)") && inode != "0";
    out = {{start, end - start}, read_only_private && regular_file, false};
    return true;
}

// "Name:   N kB": true when the field is one that says the mapping holds pages of its own, and N > 0.
bool holds_own_pages(std::string_view line) {
    for (std::string_view field : {"Anonymous:", "Swap:", "SwapPss:", "Locked:", "Private_Dirty:", "Shared_Dirty:"}) {
        if (!line.starts_with(field)) continue;
        line.remove_prefix(field.size());
        const std::string_view amount = next_word(line);
        return !amount.empty() && amount != "0";
    }
    return false;
}

}  // namespace

std::vector<AddressRange> clean_file_ranges(std::string_view smaps) {
    std::vector<AddressRange> out;
    Mapping current;
    bool have = false;
    auto finish = [&] {
        if (have && current.candidate && !current.own_pages) out.push_back(current.range);
    };
    while (!smaps.empty()) {
        const size_t end = smaps.find('\n');
        const std::string_view line = smaps.substr(0, end);
        smaps.remove_prefix(end == std::string_view::npos ? smaps.size() : end + 1);
        Mapping head;
        if (parse_head(line, head)) {
            finish();
            current = head;
            have = true;
        } else if (have && holds_own_pages(line)) {
            current.own_pages = true;
        }
    }
    finish();
    return out;
}

}  // namespace vornic
