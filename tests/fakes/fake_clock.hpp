/*
 * Gives tests control of time, with no real waiting. Wall and monotonic time are separate counters
 * that advance together, while the local time changes only through set_local. A sleep returns at
 * once after recording its length and advancing the clock.
 */
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "fakes/journal.hpp"
#include "ports/clock.hpp"

namespace vornic::testing {

// A clock that only moves when told to. Sleeping on the paired sleeper advances it.
class FakeClock : public Clock {
public:
    int64_t now_ms() override { return wall_.load(); }
    int64_t mono_ms() override { return mono_.load(); }
    LocalTime local_now() override {
        std::lock_guard lock(mutex_);
        return local_;
    }

    void advance(int64_t ms) {
        wall_ += ms;
        mono_ += ms;
    }
    // Moves wall time alone, as a system clock correction would; mono_ms keeps its value.
    void set_wall(int64_t ms) { wall_ = ms; }
    void set_local(LocalTime t) {
        std::lock_guard lock(mutex_);
        local_ = t;
    }

private:
    std::atomic<int64_t> wall_{1'700'000'000'000};
    std::atomic<int64_t> mono_{1'000'000};
    std::mutex mutex_;
    LocalTime local_{2026, 12, 15, 4, 12, 44};
};

class FakeSleeper : public Sleeper {
public:
    explicit FakeSleeper(FakeClock& clock) : clock_(clock) {}
    void sleep_ms(int64_t ms) override {
        {
            std::lock_guard lock(mutex_);
            sleeps_.push_back(ms);
        }
        note(journal, "sleep:" + std::to_string(ms));
        // After sleep_ms(250) on a new clock, mono_ms answers 1'000'250.
        clock_.advance(ms);
    }
    std::vector<int64_t> sleeps() {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }

    Journal* journal = nullptr;

private:
    // Held by reference, so the clock must outlive the sleeper.
    FakeClock& clock_;
    std::mutex mutex_;
    std::vector<int64_t> sleeps_;
};

}  // namespace vornic::testing
