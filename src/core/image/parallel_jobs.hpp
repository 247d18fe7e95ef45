#pragma once

#include <cstddef>
#include <functional>

namespace vornic {

// Runs a number of independent jobs, some of them at once on other threads where there are any.
class ParallelJobs {
public:
    virtual ~ParallelJobs() = default;
    // How many jobs can run at once, the calling thread included; 1 when they run one after another.
    virtual size_t width() const = 0;
    // Calls job(0) ... job(count - 1), each exactly once, and returns when every one has returned. The
    // calling thread runs jobs too, so the call finishes even when no other thread is free.
    virtual void run(size_t count, const std::function<void(size_t)>& job) = 0;
};

}  // namespace vornic
