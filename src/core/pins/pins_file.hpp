#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_error.hpp"
#include "ports/pins.hpp"

// The pins on the screen, kept in "pins.json" in the data folder so that the next start shows them
// where they were: {"version": 1, "pins": [{"clipId": 12, "x": 100, "y": 80, "zoom": 1}, ...]}.
namespace vornic {

inline constexpr size_t kPinsFileMaxBytes = 64 * 1024;
inline constexpr size_t kMaxPins = 64;

struct KeptPin {
    int64_t clip = 0;
    PinPlace place;
    friend bool operator==(const KeptPin&, const KeptPin&) = default;
};

std::filesystem::path pins_file_path(const std::filesystem::path& data_dir);

// Reads the text strictly (bounded size and count, no unknown member, each member of its type and
// range); the message says where it is wrong.
std::expected<std::vector<KeptPin>, std::string> read_pins_text(std::string_view text);
std::string pins_text(const std::vector<KeptPin>& pins);

// Writes the list under a temporary name renamed into place, so a crash leaves the old list or the new.
Status write_pins_file(const std::filesystem::path& data_dir, const std::vector<KeptPin>& pins);

}  // namespace vornic
