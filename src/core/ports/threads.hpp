#pragma once

#include <functional>
#include <string>

#include "base/os_result.hpp"

namespace vornic {

// The pools that short work goes to.
enum class TaskPool {
    Blocking,  // work that may wait for the UI thread or the system: a shortcut's action
    Requests,  // vornic scheme requests: file reads and frame encodings, many at once as a popup opens
};

// Starts the program's own threads (the clipboard threads, the capture watchdog, a launched program's
// reaper) and hands short work to its pools, so that tests can run both on threads they control.
class Threads {
public:
    virtual ~Threads() = default;
    // Starts a detached thread with that name running the body; the system's error text when the
    // thread cannot start (the body is then not run).
    virtual OsStatus spawn(const std::string& name, std::function<void()> body) = 0;
    // Runs the body on a thread of the pool; the error text when it cannot be queued (the body is then
    // not run). Without pools of its own (a platform's threads, the tests' fake) this is spawn; the
    // program's threads (executor/pooled_threads.hpp) queue it on the executor.
    virtual OsStatus post(TaskPool /*pool*/, const std::string& name, std::function<void()> body) {
        return spawn(name, std::move(body));
    }
    // Names the calling thread ("clipboard-ingest", "action", ...) where the system supports it.
    virtual void name_current(const std::string& name) = 0;
    // Lowers the calling thread's priority below the program's other threads, for long background
    // work that must not slow what the user does. Nothing where the system has no such thing.
    virtual void lower_current_priority() {}
};

}  // namespace vornic
