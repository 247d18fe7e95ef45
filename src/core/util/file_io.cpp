#include "util/file_io.hpp"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <system_error>
#include <thread>

#include "text/utf8_path.hpp"

namespace vornic {
namespace {

// The streams keep no error code of their own; errno holds the C library's reason on the platforms the
// program runs on. A failure that left none is reported as an I/O error.
std::error_code last_error() {
    const int e = errno;
    return std::error_code(e != 0 ? e : EIO, std::generic_category());
}

AppError io_error(std::error_code ec, const std::filesystem::path& path) {
    return AppError::io(ec, path_to_valid_utf8(path));
}

}  // namespace

namespace detail {

Status read_file_into(const std::filesystem::path& path, const std::function<char*(size_t size)>& room) {
    std::error_code ec;
    // Also refuses what is not a regular file (a folder, for example) with the system's reason.
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return fail(io_error(ec, path));
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(io_error(last_error(), path));
    in.read(room(static_cast<size_t>(size)), static_cast<std::streamsize>(size));
    // A file that shrank while it was read is a failure too, not a shorter answer.
    if (static_cast<uintmax_t>(in.gcount()) != size) return fail(io_error(last_error(), path));
    return {};
}

}  // namespace detail

Status write_file(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return fail(io_error(last_error(), path));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return fail(io_error(last_error(), path));
    return {};
}

Status write_file(const std::filesystem::path& path, std::string_view text) {
    return write_file(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::error_code create_private_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return ec;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    return ec;
}

std::error_code restrict_to_owner(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    return ec;
}

std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    constexpr int kAttempts = 50;
    std::error_code ec;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        std::filesystem::rename(from, to, ec);
        if (!ec || attempt == kAttempts) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ec;
}

}  // namespace vornic
