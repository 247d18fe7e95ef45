#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_error.hpp"

// The DROPFILES block behind a clipboard file list (CF_HDROP): a 20-byte header (offset of the list,
// drop point, non-client flag, wide flag) and the paths, each ended by a NUL, the list ended by one
// more NUL.
namespace vornic {

inline constexpr uint32_t kDropFilesHeaderSize = 20;

// A wide block (pFiles = 20, fWide = 1) of UTF-8 paths; invalid UTF-8 sequences become U+FFFD. An empty
// list, an empty path or a path holding a NUL (which would end the list early) is refused with the
// clipboard's conversion error.
Result<std::vector<uint8_t>> build_dropfiles(std::span<const std::string> paths);
// The same from UTF-16 paths, kept unit for unit (file names may hold unpaired surrogates).
Result<std::vector<uint8_t>> build_dropfiles_utf16(std::span<const std::u16string> paths);

// The paths of a block as UTF-8, in order; unpaired surrogates become U+FFFD. Narrow blocks
// (fWide = 0) are read as UTF-8 with invalid bytes becoming U+FFFD. The list ends at the first empty
// name, or at the end of the data after a complete name; a header or name that does not fit the data
// gives an error text.
std::expected<std::vector<std::string>, std::string> parse_dropfiles(std::span<const uint8_t> data);

}  // namespace vornic
