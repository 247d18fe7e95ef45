#pragma once

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace vornic::testing {

// Sees SQLite wait for another connection's lock: while it lives, connections opened use the default
// file system layer with its sleep watched (SQLite's busy handler sleeps between its tries of a lock,
// and nothing else here sleeps). Connections opened under it must be closed before it ends.
class LockWaits {
public:
    LockWaits() {
        real_ = sqlite3_vfs_find(nullptr);
        watched_.vfs = *real_;
        watched_.vfs.zName = "vornic-lock-waits";
        watched_.vfs.pNext = nullptr;
        watched_.vfs.xSleep = &LockWaits::sleep;
        watched_.owner = this;
        sqlite3_vfs_register(&watched_.vfs, 1);
    }
    ~LockWaits() { sqlite3_vfs_unregister(&watched_.vfs); }
    LockWaits(const LockWaits&) = delete;
    LockWaits& operator=(const LockWaits&) = delete;

    // Waits until some connection is waiting for a lock; false when none did before the deadline.
    bool wait_for_a_wait(std::chrono::seconds deadline) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, deadline, [&] { return sleeps_ > 0; });
    }

    // Waits until a thread that has already waited `waited` in all (one whole busy timeout: its first
    // try failed as busy) waits again, in its next try; false when none did before the deadline.
    bool wait_for_a_wait_after(std::chrono::milliseconds waited, std::chrono::seconds deadline) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, deadline, [&] { return longest_before_a_sleep_ >= waited; });
    }

private:
    // The first member, so SQLite's pointer to the layer leads back to its watcher.
    struct Watched {
        sqlite3_vfs vfs;
        LockWaits* owner;
    };

    static int sleep(sqlite3_vfs* vfs, int microseconds) {
        LockWaits& self = *reinterpret_cast<Watched*>(vfs)->owner;
        {
            std::lock_guard lock(self.mutex_);
            auto& slept = self.slept_[std::this_thread::get_id()];
            if (slept > self.longest_before_a_sleep_) self.longest_before_a_sleep_ = slept;
            slept += std::chrono::microseconds(microseconds);
            ++self.sleeps_;
        }
        self.changed_.notify_all();
        return self.real_->xSleep(self.real_, microseconds);
    }

    sqlite3_vfs* real_ = nullptr;
    Watched watched_{};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::thread::id, std::chrono::microseconds> slept_;
    std::chrono::microseconds longest_before_a_sleep_{0};
    int sleeps_ = 0;
};

}  // namespace vornic::testing
