#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "base/app_error.hpp"

// Whole-file reads and writes with one error policy: a failure is Io with the system's own error text
// and the path as UTF-8 text ("io error: Permission denied (/home/u/Pictures/shot.png)"). The path is
// never converted through the narrow form, which can throw on Windows for names outside the code page.
namespace vornic {

namespace detail {
// Reads the whole file into the room that `room` returns for its size.
Status read_file_into(const std::filesystem::path& path, const std::function<char*(size_t size)>& room);
}  // namespace detail

// The file's bytes in any contiguous byte container (std::vector<uint8_t>, std::string, ...).
template <typename Bytes = std::vector<uint8_t>>
Result<Bytes> read_file(const std::filesystem::path& path) {
    Bytes bytes;
    auto read = detail::read_file_into(path, [&bytes](size_t size) {
        bytes.resize(size);
        return reinterpret_cast<char*>(bytes.data());
    });
    if (!read) return fail(read.error());
    return bytes;
}

// Creates or replaces the file with the bytes.
Status write_file(const std::filesystem::path& path, std::span<const uint8_t> bytes);
Status write_file(const std::filesystem::path& path, std::string_view text);

}  // namespace vornic
