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

// The program's own folders (data, settings, log) and what it keeps in them are the user's alone: the
// folder is created with its missing parents and then opened to its owner only; parents that existed
// keep their modes. Where the file system has no such modes (Windows) this changes nothing.
std::error_code create_private_dir(const std::filesystem::path& dir);
// Read and write for the owner only, for a file that exists.
std::error_code restrict_to_owner(const std::filesystem::path& file);

// Renames from over to, replacing it at once. On Windows a file that another program holds open for a
// moment (a virus scanner, a backup tool, a reader) cannot be replaced meanwhile: the rename is tried
// again for up to about half a second before its error is given. What to held stays whole either way.
std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace vornic
