#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <spdlog/sinks/base_sink.h>

namespace vornic {

// The log file, rotated when a line would take it past `max_bytes`: "Vornic.log" becomes "Vornic.1.log",
// the older ones move one number up and the oldest past `max_files` is dropped. The file is opened from
// the path itself, never from its narrow form, so a log folder whose name lies outside the Windows code
// page still gets its log.
class RotatingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Appends to an existing file. Throws std::system_error when the file cannot be opened.
    RotatingFileSink(std::filesystem::path path, size_t max_bytes, size_t max_files);

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

private:
    std::filesystem::path numbered(size_t index) const;
    void open(std::ios::openmode mode);
    void rotate();

    std::filesystem::path path_;
    size_t max_bytes_;
    size_t max_files_;
    std::ofstream out_;
    size_t size_ = 0;
};

}  // namespace vornic
