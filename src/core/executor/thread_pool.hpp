#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vornic {

// Names the calling thread; the system's way of doing it comes from the platform.
using ThreadNamer = std::function<void(const std::string&)>;
// Told what a task that threw said; the pool goes on with the next task.
using TaskFailureHandler = std::function<void(const std::string& what)>;

// A fixed set of named worker threads draining one FIFO queue. A task that throws is reported to the
// failure handler instead of ending the process. Destruction finishes the queued tasks and joins the
// threads.
class ThreadPool {
public:
    ThreadPool(std::string name, size_t threads, ThreadNamer namer = {}, TaskFailureHandler on_failure = {});
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void post(std::function<void()> task);

private:
    void worker_loop();
    void run(const std::function<void()>& task);

    TaskFailureHandler on_failure_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace vornic
