/*
 * Posted tasks wait in a mutex-guarded queue until a worker takes the oldest and runs it outside
 * the lock. A task may therefore post more work. Exceptions stop at run, so the worker survives
 * them.
 */
#include "executor/thread_pool.hpp"

#include <algorithm>
#include <exception>

namespace vornic {

ThreadPool::ThreadPool(std::string name, size_t threads, ThreadNamer namer, TaskFailureHandler on_failure)
    : on_failure_(std::move(on_failure)) {
    // With zero threads, posted tasks would stay queued forever.
    threads = std::max<size_t>(threads, 1);
    threads_.reserve(threads);
    for (size_t i = 0; i < threads; ++i) {
        threads_.emplace_back([this, name, namer] {
            if (namer) namer(name);
            worker_loop();
        });
    }
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a worker between its check and its sleep cannot miss the
        // wakeup.
        stopping_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_)
        t.join();
}

void ThreadPool::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    cv_.notify_one();
}

void ThreadPool::worker_loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // An empty queue here means stopping, so tasks still queued run before the worker
            // exits.
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        run(task);
    }
}

void ThreadPool::run(const std::function<void()>& task) {
    std::string what;
    try {
        task();
        return;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown exception";
    }
    if (!on_failure_) return;
    try {
        on_failure_(what);
    } catch (...) {
        // Reporting must not end the process either.
    }
}

}  // namespace vornic
