#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "app/app_state.hpp"
#include "capture/capture_session.hpp"
#include "capture/start_capture.hpp"
#include "commands/dispatcher.hpp"
#include "fakes/test_app.hpp"

namespace vornic::testing {

// A sleeper whose sleeps never end. A watchdog started by a test parks in it and so never touches
// that test's state after the test is over; the sleeper itself lives as long as the process.
class ParkedSleeper : public Sleeper {
public:
    static ParkedSleeper& instance() {
        static auto* sleeper = new ParkedSleeper;
        return *sleeper;
    }
    void sleep_ms(int64_t ms) override {
        std::unique_lock lock(mutex_);
        sleeps_.push_back(ms);
        changed_.notify_all();
        changed_.wait(lock, [] { return false; });
    }
    size_t count() {
        std::lock_guard lock(mutex_);
        return sleeps_.size();
    }
    // Waits (up to a generous bound, as a guard against a hang) until `n` sleeps have begun; the
    // durations asked for, in order.
    std::vector<int64_t> wait_for(size_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return sleeps_.size() >= n; });
        return sleeps_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int64_t> sleeps_;
};

inline Services services_with(FakeWorld& w, Sleeper& sleeper, Random& random) {
    return Services{w.clock,    sleeper,   w.shell,     w.clipboard,  w.clipboard, w.watcher,
                    w.input,    w.hotkeys, w.autostart, w.screens,    w.grabber,   w.folders,
                    w.launcher, random,    w.threads,   w.log.logger, w.executor,  "linux"};
}

// Every capture start in these tests parks its watchdog, so sessions stay until the test ends them.
// Starts go through start(), which counts the watchdogs it launched; a state may only go away once
// they are all parked, since a watchdog reads the state before it falls asleep.
class CaptureTest : public ::testing::Test {
protected:
    // Small monitors keep the fake grabs cheap.
    CaptureTest() { world.screens.monitors = {Monitor{{0, 0, 640, 400}, {0, 0, 640, 370}, 1.0}}; }
    ~CaptureTest() override { wait_parked(); }

    Status start(AppState& st, std::string_view mode) {
        auto started = start_capture(st, mode);
        std::lock_guard lock(st.capture_session_mutex);
        if (started && st.capture_session && st.capture_session->id != last_started_) {
            last_started_ = st.capture_session->id;
            ++watchdogs_;
        }
        return started;
    }
    Status start(std::string_view mode) { return start(*state, mode); }

    void wait_parked() {
        const size_t want = parked_before_ + watchdogs_;
        EXPECT_GE(ParkedSleeper::instance().wait_for(want).size(), want) << "a watchdog did not start";
    }

    std::unique_ptr<AppState> make_state(Random& random) {
        return std::make_unique<AppState>(services_with(world, ParkedSleeper::instance(), random), nullptr,
                                          world.dir / "settings.json", world.dir / "data", Settings{});
    }

    // The pointer is copied under the lock, and the copy keeps the session alive even if it is
    // cancelled afterwards.
    std::shared_ptr<CaptureSession> session() {
        std::lock_guard lock(state->capture_session_mutex);
        return state->capture_session;
    }

    // Turns the callback reply into a return value by waiting for it. The callback refers to the
    // local promise, which stays valid because get() blocks until the reply is set; a command that
    // never replied would hang the test.
    Reply call(Dispatcher& d, const std::string& command) {
        std::promise<Reply> reply;
        auto got = reply.get_future();
        d.dispatch(Call{command, Json::object(), {}, "overlay"}, [&reply](Reply r) { reply.set_value(std::move(r)); });
        return got.get();
    }

    size_t count_ops(const std::string& op) {
        std::lock_guard lock(world.shell.mutex_);
        return size_t(std::count(world.shell.ops.begin(), world.shell.ops.end(), op));
    }

    // Must stay above state: members are constructed in this order and destroyed in reverse, and
    // state is built from the world's fakes.
    FakeWorld world;
    std::unique_ptr<AppState> state = make_state(world.random);

private:
    size_t parked_before_ = ParkedSleeper::instance().count();
    size_t watchdogs_ = 0;
    std::string last_started_;
};

}  // namespace vornic::testing
