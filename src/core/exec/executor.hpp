#pragma once

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

#include "base/app_error.hpp"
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

    bool on_worker_thread() const { return workers_.on_pool_thread(); }
    bool on_blocking_thread() const { return blocking_.on_pool_thread(); }

    // Runs fn on the blocking pool. An exception escaping fn becomes Internal instead of taking the
    // process down.
    template <typename F>
    auto run_blocking(F fn) -> std::future<std::invoke_result_t<F>> {
        using R = std::invoke_result_t<F>;
        auto promise = std::make_shared<std::promise<R>>();
        auto future = promise->get_future();
        blocking_.post([promise, fn = std::move(fn)]() mutable {
            try {
                promise->set_value(fn());
            } catch (const std::exception& e) {
                promise->set_value(fail(AppError::internal(std::string("blocking task failed: ") + e.what())));
            } catch (...) {
                promise->set_value(fail(AppError::internal("blocking task failed")));
            }
        });
        return future;
    }

private:
    ThreadPool workers_;
    ThreadPool blocking_;
};

}  // namespace vornic
