#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "log/logger.hpp"

namespace vornic::testing {

// Keeps every formatted line in memory (without the line ending).
class MemorySink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Lines that contain the text.
    std::vector<std::string> matching(const std::string& text) {
        std::vector<std::string> out;
        for (auto& l : lines())
            if (l.find(text) != std::string::npos) out.push_back(l);
        return out;
    }

    // Waits until a line containing the text has been logged; false when the deadline passes first.
    bool wait_for_line(const std::string& text, std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        return logged_.wait_until(lock, deadline, [&] {
            for (const auto& l : lines_)
                if (l.find(text) != std::string::npos) return true;
            return false;
        });
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t buf;
        formatter_->format(msg, buf);
        std::string line(buf.data(), buf.size());
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines_.push_back(std::move(line));
        logged_.notify_all();
    }
    void flush_() override {}

private:
    std::vector<std::string> lines_;
    std::condition_variable logged_;
};

// The program's logger over a memory sink; at the program's Info level unless a test asks for more.
struct TestLog {
    explicit TestLog(spdlog::level::level_enum level = spdlog::level::info) : logger({sink}, level) {}
    std::shared_ptr<MemorySink> sink = std::make_shared<MemorySink>();
    Logger logger;
};

}  // namespace vornic::testing
