#pragma once

#include <functional>

#include "app/logger.hpp"
#include "exec/thread_pool.hpp"

namespace vornic {

// The program's async runtime: a pool of workers on which every command runs as a task, and a
// separate pool for blocking work (clipboard writes, paste, capture commit) so the workers stay free.
// A task that throws is logged as "task on <pool> failed: <what>" and the pool goes on.
class Executor {
public:
    explicit Executor(Logger& log, size_t workers = 2, size_t blocking = 4, ThreadNamer namer = {})
        : workers_("vornic-worker", workers, namer, failure_logger(log, "vornic-worker")),
          blocking_("vornic-blocking", blocking, namer, failure_logger(log, "vornic-blocking")) {}

    void spawn(std::function<void()> task) { workers_.post(std::move(task)); }
    void spawn_blocking(std::function<void()> task) { blocking_.post(std::move(task)); }

private:
    static TaskFailureHandler failure_logger(Logger& log, const char* pool) {
        return
            [&log, pool](const std::string& what) { log.error(log_target::exec, "task on {} failed: {}", pool, what); };
    }

    ThreadPool workers_;
    ThreadPool blocking_;
};

}  // namespace vornic
