#pragma once

#include <cstddef>
#include <functional>

#include "executor/thread_pool.hpp"
#include "image/parallel_jobs.hpp"

namespace vornic {

// Runs jobs on the calling thread and on up to `helpers` threads of a pool, never on more threads
// than the machine has processors (one processor: the calling thread alone). Each job is taken by
// whichever thread is free first; a pool thread busy with other work simply takes none, so a call
// finishes even when the whole pool is busy. A job that throws is rethrown to the caller once every
// job has been taken and finished.
class PoolJobs : public ParallelJobs {
public:
    PoolJobs(ThreadPool& pool, size_t helpers, size_t processors);

    size_t width() const override { return width_; }
    void run(size_t count, const std::function<void(size_t)>& job) override;

private:
    ThreadPool& pool_;
    size_t width_;
};

}  // namespace vornic
