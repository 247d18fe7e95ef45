#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "clipboard_peers.hpp"
#include "fakes/test_log.hpp"
#include "ports/clipboard.hpp"
#include "x_session.hpp"

namespace vornic {

inline void PrintTo(const ClipboardEvent& e, std::ostream* os) {
    *os << "{source " << (e.source ? '"' + *e.source + '"' : "none")
        << (e.is_private ? ", private}" : ", not private}");
}

}  // namespace vornic

namespace vornic::testing {

// A test with an X server of its own and a logger that keeps every line.
class ClipboardXTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = XSession::start();
        ASSERT_TRUE(started) << started.error();
        session = std::move(*started);
    }
    const std::string& display() const { return session->display(); }

    std::unique_ptr<XSession> session;
    TestLog log{spdlog::level::debug};
};

// What a watcher reported, in order, for a test to wait on.
class EventRecorder {
public:
    std::function<void(ClipboardEvent)> sink() {
        return [this](ClipboardEvent e) {
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(e));
            changed_.notify_all();
        };
    }
    std::optional<ClipboardEvent> next(Deadline deadline) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_until(lock, deadline, [&] { return !events_.empty(); })) return std::nullopt;
        auto e = std::move(events_.front());
        events_.pop_front();
        return e;
    }
    size_t pending() {
        std::lock_guard lock(mutex_);
        return events_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ClipboardEvent> events_;
};

// Waits until a line containing the text was logged.
inline bool wait_for_log(MemorySink& sink, const std::string& text, Deadline deadline) {
    return sink.wait_for_line(text, deadline);
}

}  // namespace vornic::testing
