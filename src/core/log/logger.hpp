#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>

#include "log/log_targets.hpp"

namespace vornic {

// The process's one logger. Lines look like
//   [2026-12-15][04:12:44][INFO][vornic_lib] Vornic started
// Each target gets its own spdlog logger sharing the same sinks; nothing is registered globally.
class Logger {
public:
    // Info level to the given sinks, with the program's line format.
    explicit Logger(std::vector<spdlog::sink_ptr> sinks, spdlog::level::level_enum level = spdlog::level::info);

    // Standard output plus "Vornic.log" in the folder, rotated past 40000 bytes.
    static std::shared_ptr<Logger> create_default(const std::filesystem::path& log_dir);

    spdlog::logger& target(std::string_view name);

    template <typename... Args>
    void info(std::string_view t, fmt::format_string<Args...> f, Args&&... args) {
        target(t).info(f, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void warn(std::string_view t, fmt::format_string<Args...> f, Args&&... args) {
        target(t).warn(f, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void error(std::string_view t, fmt::format_string<Args...> f, Args&&... args) {
        target(t).error(f, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void debug(std::string_view t, fmt::format_string<Args...> f, Args&&... args) {
        target(t).debug(f, std::forward<Args>(args)...);
    }

private:
    std::vector<spdlog::sink_ptr> sinks_;
    spdlog::level::level_enum level_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers_;
};

inline constexpr size_t kLogRotateBytes = 40000;

// The program's log file, "Vornic.log" in `folder` (made, private to the user, when missing), rotated
// past kLogRotateBytes with three older files kept, and opened from the path itself so that a folder
// named outside the Windows code page works. Throws std::system_error when it cannot be opened.
spdlog::sink_ptr open_log_file(const std::filesystem::path& folder);
inline constexpr std::string_view kLogLinePattern = "[%Y-%m-%d][%H:%M:%S][%*][%n] %v";

}  // namespace vornic
