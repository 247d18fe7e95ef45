#pragma once

#include <functional>
#include <thread>

#include "executor/pool_jobs.hpp"
#include "executor/thread_pool.hpp"
#include "log/logger.hpp"

namespace vornic {

// The program's async runtime: a pool of workers on which every command runs as a task, a separate
// pool for blocking work (clipboard writes, paste, capture commit, a shortcut's action) so the workers
// stay free, and a small pool for the vornic scheme's requests (a popup asks for all its thumbnails at
// once). A task that throws is logged as "task on <pool> failed: <what>" and the pool goes on.
class Executor {
public:
    static constexpr const char* kWorkerName = "vornic-worker";
    static constexpr const char* kBlockingName = "vornic-blocking";
    static constexpr const char* kRequestsName = "vornic-request";

    explicit Executor(Logger& log, size_t workers = 2, size_t blocking = 4, ThreadNamer namer = {}, size_t requests = 3)
        : workers_(kWorkerName, workers, namer, failure_logger(log, kWorkerName)),
          blocking_(kBlockingName, blocking, namer, failure_logger(log, kBlockingName)),
          requests_(kRequestsName, requests, namer, failure_logger(log, kRequestsName)),
          jobs_(workers_, workers, std::thread::hardware_concurrency()) {}

    void spawn(std::function<void()> task) { workers_.post(std::move(task)); }
    void spawn_blocking(std::function<void()> task) { blocking_.post(std::move(task)); }
    void spawn_request(std::function<void()> task) { requests_.post(std::move(task)); }
    // Work cut into parts that may run at once: the calling thread and the workers share them.
    ParallelJobs& jobs() { return jobs_; }

private:
    static TaskFailureHandler failure_logger(Logger& log, const char* pool) {
        return
            [&log, pool](const std::string& what) { log.error(log_target::exec, "task on {} failed: {}", pool, what); };
    }

    ThreadPool workers_;
    ThreadPool blocking_;
    ThreadPool requests_;
    PoolJobs jobs_;
};

}  // namespace vornic
