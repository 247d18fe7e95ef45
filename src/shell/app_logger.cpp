#include "app_logger.hpp"

#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <system_error>

#include "util/file_io.hpp"

namespace vornic {

// A sink that passes lines on to sinks added later, each formatted the way the logger formats it.
class AppLogger::LateSinks : public spdlog::sinks::dist_sink_mt {
public:
    void attach(const spdlog::sink_ptr& sink) {
        std::lock_guard lock(mutex_);
        // A formatter is handed on only to sinks present when it is set, so a late one needs its
        // own copy here.
        if (formatter_) sink->set_formatter(formatter_->clone());
        sinks_.push_back(sink);
    }
};

AppLogger::AppLogger() : late_(std::make_shared<LateSinks>()) {
    std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stdout_sink_mt>(), late_};
    logger_ = std::make_shared<Logger>(std::move(sinks));
}

OsStatus AppLogger::open_file(const std::filesystem::path& folder) {
    if (std::error_code ec = create_private_dir(folder)) return os_error(ec.message());
    try {
        // The core's log file: opened from the path itself, never from its narrow form, which on Windows
        // cannot spell a folder named outside the code page.
        late_->attach(open_log_file(folder));
    } catch (const std::exception& e) {
        return os_error(e.what());
    }
    return {};
}

}  // namespace vornic
