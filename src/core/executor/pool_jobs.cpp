#include "executor/pool_jobs.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace vornic {
namespace {

// Shared with the pool's tasks, which may start after the call has returned: a task that finds no job
// left touches nothing but this.
struct Batch {
    size_t count = 0;
    const std::function<void(size_t)>* job = nullptr;  // valid while a job is left to take
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable all_done;
    size_t finished = 0;
    std::exception_ptr failure;

    // Takes and runs jobs until none is left.
    void work() {
        for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            std::exception_ptr thrown;
            try {
                (*job)(i);
            } catch (...) {
                thrown = std::current_exception();
            }
            std::lock_guard lock(mutex);
            if (thrown && !failure) failure = thrown;
            if (++finished == count) all_done.notify_all();
        }
    }
};

}  // namespace

PoolJobs::PoolJobs(ThreadPool& pool, size_t helpers, size_t processors)
    : pool_(pool), width_(std::max<size_t>(1, std::min(helpers + 1, processors))) {}

void PoolJobs::run(size_t count, const std::function<void(size_t)>& job) {
    if (count == 0) return;
    if (width_ == 1 || count == 1) {
        for (size_t i = 0; i < count; ++i)
            job(i);
        return;
    }
    auto batch = std::make_shared<Batch>();
    batch->count = count;
    batch->job = &job;
    for (size_t i = 1; i < std::min(count, width_); ++i)
        pool_.post([batch] { batch->work(); });
    batch->work();
    std::unique_lock lock(batch->mutex);
    batch->all_done.wait(lock, [&] { return batch->finished == count; });
    if (batch->failure) std::rethrow_exception(batch->failure);
}

}  // namespace vornic
