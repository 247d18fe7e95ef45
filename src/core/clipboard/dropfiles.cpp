/*
 * Turns lists of paths into the byte block of a clipboard file list and back. UTF-8 paths are
 * converted first and handed to the UTF-16 builder, so both ways of building share one set of
 * checks and one layout. Reading validates the header before it trusts the offset in it, then
 * walks the list name by name until an empty name or the end of the data.
 */
#include "clipboard/dropfiles.hpp"

#include <fmt/format.h>

#include "clipboard/clipboard_texts.hpp"
#include "text/utf16.hpp"
#include "text/utf8.hpp"

namespace vornic {
namespace {

// Makes no bounds check: the caller ensures that at + 4 bytes exist. Joining single bytes reads
// little-endian on any host.
uint32_t u32(std::span<const uint8_t> d, size_t at) {
    return static_cast<uint32_t>(d[at]) | static_cast<uint32_t>(d[at + 1]) << 8 |
           static_cast<uint32_t>(d[at + 2]) << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void put_unit(std::vector<uint8_t>& out, char16_t unit) {
    out.push_back(static_cast<uint8_t>(unit));
    out.push_back(static_cast<uint8_t>(unit >> 8));
}

}  // namespace

// Each path takes two bytes per unit plus two for its NUL, and the list two more: one path of 4
// units gives 20 + 10 + 2 = 32 bytes.
Result<std::vector<uint8_t>> build_dropfiles_utf16(std::span<const std::u16string> paths) {
    // An empty name or an inner NUL would end the list early and silently drop the names after it.
    if (paths.empty()) return fail(clipboard_conversion_error());
    for (const auto& p : paths)
        if (p.empty() || p.find(u'\0') != std::u16string::npos) return fail(clipboard_conversion_error());

    std::vector<uint8_t> out(kDropFilesHeaderSize, 0);
    put_u32(out, 0, kDropFilesHeaderSize);  // pFiles: the list starts right after the header
    put_u32(out, 16, 1);                    // fWide
    for (const auto& p : paths) {
        for (char16_t unit : p)
            put_unit(out, unit);
        put_unit(out, 0);
    }
    put_unit(out, 0);
    return out;
}

// An empty path or an inner NUL survives the conversion and is refused by the builder called last.
Result<std::vector<uint8_t>> build_dropfiles(std::span<const std::string> paths) {
    std::vector<std::u16string> wide;
    wide.reserve(paths.size());
    for (const auto& p : paths)
        wide.push_back(utf8_to_utf16(p));
    return build_dropfiles_utf16(wide);
}

std::expected<std::vector<std::string>, std::string> parse_dropfiles(std::span<const uint8_t> data) {
    if (data.size() < kDropFilesHeaderSize)
        return std::unexpected(fmt::format("file list of {} bytes is shorter than its header", data.size()));
    const uint32_t offset = u32(data, 0);
    const bool wide = u32(data, 16) != 0;
    // An offset equal to the data size passes and gives an empty list.
    if (offset < kDropFilesHeaderSize || offset > data.size())
        return std::unexpected(
            fmt::format("file list offset {} lies outside the {} bytes of data", offset, data.size()));

    std::vector<std::string> paths;
    const size_t unit_size = wide ? 2 : 1;
    size_t pos = offset;
    while (true) {
        std::u16string wide_name;
        std::string narrow_name;
        bool terminated = false;
        for (; pos + unit_size <= data.size(); pos += unit_size) {
            char16_t unit = wide ? static_cast<char16_t>(data[pos] | data[pos + 1] << 8) : data[pos];
            if (unit == 0) {
                terminated = true;
                pos += unit_size;
                break;
            }
            if (wide)
                wide_name += unit;
            else
                narrow_name += static_cast<char>(unit);
        }
        bool empty = wide ? wide_name.empty() : narrow_name.empty();
        // Only a wide block can be cut: offset 20 in 21 bytes of data leaves one byte, which is an
        // error although the name is empty.
        bool cut = !terminated && pos < data.size();  // half a UTF-16 unit is left over
        if (empty && !cut) break;                     // the closing NUL, or the data ends right after a complete name
        if (!terminated)
            return std::unexpected(fmt::format("file list ends inside the name at position {}", paths.size()));
        paths.push_back(wide ? utf16_to_utf8(wide_name) : to_valid_utf8(narrow_name));
    }
    return paths;
}

}  // namespace vornic
