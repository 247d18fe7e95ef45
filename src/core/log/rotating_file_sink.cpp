#include "log/rotating_file_sink.hpp"

#include <string>
#include <system_error>
#include <utility>

#include "util/file_io.hpp"

namespace vornic {

RotatingFileSink::RotatingFileSink(std::filesystem::path path, size_t max_bytes, size_t max_files)
    : path_(std::move(path)), max_bytes_(max_bytes), max_files_(max_files) {
    open(std::ios::app);
    if (!out_.is_open()) throw std::system_error(std::make_error_code(std::errc::io_error), "cannot open the log file");
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    size_ = ec ? 0 : static_cast<size_t>(size);
}

std::filesystem::path RotatingFileSink::numbered(size_t index) const {
    if (index == 0) return path_;
    std::filesystem::path name = path_.stem();
    name += "." + std::to_string(index);
    name += path_.extension();
    return path_.parent_path() / name;
}

void RotatingFileSink::open(std::ios::openmode mode) {
    out_.close();
    out_.clear();
    out_.open(path_, std::ios::binary | std::ios::out | mode);
    (void)restrict_to_owner(path_);  // the log is the user's alone, each rotated file too
}

void RotatingFileSink::rotate() {
    out_.close();
    std::error_code ec;
    std::filesystem::remove(numbered(max_files_), ec);
    for (size_t i = max_files_; i > 1; --i)
        std::filesystem::rename(numbered(i - 1), numbered(i), ec);  // a gap in the numbers is skipped
    std::filesystem::rename(path_, numbered(1), ec);
    // A file that cannot be moved (held open elsewhere on Windows) keeps growing rather than losing its lines.
    open(ec ? std::ios::app : std::ios::trunc);
    size_ = 0;
}

void RotatingFileSink::sink_it_(const spdlog::details::log_msg& msg) {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    if (size_ > 0 && size_ + line.size() > max_bytes_) rotate();
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    size_ += line.size();
}

void RotatingFileSink::flush_() { out_.flush(); }

}  // namespace vornic
