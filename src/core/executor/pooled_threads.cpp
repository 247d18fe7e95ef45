/*
 * Queues a task on the blocking or the request pool; the returned status says nothing about how
 * the task ends.
 */
#include "executor/pooled_threads.hpp"

namespace vornic {

OsStatus PooledThreads::post(TaskPool pool, const std::string& /*name*/, std::function<void()> body) {
    const std::string pool_name = pool == TaskPool::Blocking ? Executor::kBlockingName : Executor::kRequestsName;
    auto task = [this, pool_name, body = std::move(body)] {
        // The destructor restores the name even when body throws, during unwinding towards the
        // pool's handler.
        struct Rename {
            Threads& threads;
            const std::string& name;
            ~Rename() { threads.name_current(name); }
        } rename{platform_, pool_name};
        body();
    };
    if (pool == TaskPool::Blocking)
        executor_.spawn_blocking(std::move(task));
    else
        executor_.spawn_request(std::move(task));
    return {};
}

}  // namespace vornic
