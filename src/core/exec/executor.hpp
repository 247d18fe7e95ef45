#pragma once

#include <functional>

#include "exec/thread_pool.hpp"

namespace vornic {

// The program's async runtime: a pool of workers on which every command runs as a task, and a
// separate pool for blocking work (clipboard writes, paste, capture commit) so the workers stay free.
class Executor {
public:
    Executor(size_t workers = 2, size_t blocking = 4, ThreadNamer namer = {})
        : workers_("vornic-worker", workers, namer), blocking_("vornic-blocking", blocking, namer) {}

    void spawn(std::function<void()> task) { workers_.post(std::move(task)); }
    void spawn_blocking(std::function<void()> task) { blocking_.post(std::move(task)); }

private:
    ThreadPool workers_;
    ThreadPool blocking_;
};

}  // namespace vornic
