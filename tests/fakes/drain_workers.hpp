#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace vornic::testing {

// Waits until every task handed to a pool of two threads before this call has finished: both threads
// must be free at once to pass the meeting point. `spawn` hands one task to the pool. A mutex and a
// condition variable rather than std::latch: MinGW's std::latch (no futex there) has lost its wake-up
// under wine, and the tests hung.
inline void drain_two_threads(const std::function<void(std::function<void()>)>& spawn) {
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    int done = 0;
    for (int i = 0; i < 2; ++i)
        spawn([&] {
            std::unique_lock lock(mutex);
            ++arrived;
            changed.notify_all();
            changed.wait(lock, [&] { return arrived == 2; });
            ++done;
            changed.notify_all();
        });
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return done == 2; });
}

}  // namespace vornic::testing
