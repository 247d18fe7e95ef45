#pragma once

#include <filesystem>
#include <memory>

#include "base/os_result.hpp"
#include "log/logger.hpp"

namespace vornic {

// The process's logger, made before anything else: standard output at once, the log file as soon as
// the platform has told where the log folder is (the platform itself needs a logger to be made).
class AppLogger {
public:
    AppLogger();
    Logger& logger() { return *logger_; }
    // Adds "Vornic.log" in that folder, rotated past 40000 bytes. The system's text on failure.
    OsStatus open_file(const std::filesystem::path& folder);

private:
    class LateSinks;
    std::shared_ptr<LateSinks> late_;
    std::shared_ptr<Logger> logger_;
};

}  // namespace vornic
