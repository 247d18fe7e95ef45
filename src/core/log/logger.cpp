/*
 * Turns log calls into formatted lines on a shared set of sinks. Construction gives each sink its
 * formatter; after that, a named logger is made over the same sinks when its name is first asked
 * for, and reused from then on. The default setup pairs standard output with a rotating file, and
 * a mutex guards the map of loggers.
 */
#include "log/logger.hpp"

#include "log/rotating_file_sink.hpp"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "util/file_io.hpp"

namespace vornic {
namespace {

// spdlog's own level names are lower case and say "warning"; the program writes INFO, WARN, ERROR.
class LevelFlag : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        std::string_view name = "INFO";
        switch (msg.level) {
            case spdlog::level::trace: name = "TRACE"; break;
            case spdlog::level::debug: name = "DEBUG"; break;
            case spdlog::level::info: name = "INFO"; break;
            case spdlog::level::warn: name = "WARN"; break;
            case spdlog::level::err: name = "ERROR"; break;
            case spdlog::level::critical: name = "ERROR"; break;
            default: break;
        }
        dest.append(name.data(), name.data() + name.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelFlag>(); }
};

std::unique_ptr<spdlog::formatter> make_formatter() {
    // Lines end in LF on every system, so the log reads the same wherever it was written.
    auto f = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local, "\n");
    // The flag is added before the pattern is set, because spdlog looks up custom flags while it
    // compiles the pattern.
    f->add_flag<LevelFlag>('*').set_pattern(std::string(kLogLinePattern));
    return f;
}

}  // namespace

Logger::Logger(std::vector<spdlog::sink_ptr> sinks, spdlog::level::level_enum level)
    : sinks_(std::move(sinks)), level_(level) {
    for (auto& s : sinks_)
        s->set_formatter(make_formatter());
}

spdlog::sink_ptr open_log_file(const std::filesystem::path& folder) {
    (void)create_private_dir(folder);
    // A folder that could not be made shows up here, as the sink throws when the file cannot be
    // opened.
    auto sink = std::make_shared<RotatingFileSink>(folder / "Vornic.log", kLogRotateBytes, 3);
    (void)restrict_to_owner(folder / "Vornic.log");
    return sink;
}

std::shared_ptr<Logger> Logger::create_default(const std::filesystem::path& log_dir) {
    std::vector<spdlog::sink_ptr> sinks;
    sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
    try {
        sinks.push_back(open_log_file(log_dir));
    } catch (const std::exception&) {
        // Without a writable log folder the program still logs to standard output.
    }
    return std::make_shared<Logger>(std::move(sinks));
}

spdlog::logger& Logger::target(std::string_view name) {
    std::lock_guard lock(mutex_);
    auto it = loggers_.find(name);
    if (it == loggers_.end()) {
        auto l = std::make_shared<spdlog::logger>(std::string(name), sinks_.begin(), sinks_.end());
        l->set_level(level_);
        // Lines from info upward are flushed at once; debug lines stay buffered until a later
        // flush.
        l->flush_on(spdlog::level::info);
        it = loggers_.emplace(std::string(name), std::move(l)).first;
    }
    // The reference outlives the lock because entries are never removed, so it stays valid as long
    // as the Logger.
    return *it->second;
}

}  // namespace vornic
