#pragma once

#include <functional>
#include <string>

#include "base/os_result.hpp"

namespace vornic {

// Starts the program's own long- and short-lived threads (clipboard threads, actions, the capture
// watchdog, resource requests) so that tests can run them on threads they control.
class Threads {
public:
    virtual ~Threads() = default;
    // Starts a detached thread with that name running the body; the system's error text when the
    // thread cannot start (the body is then not run).
    virtual OsStatus spawn(const std::string& name, std::function<void()> body) = 0;
    // Names the calling thread ("clipboard-ingest", "action", ...) where the system supports it.
    virtual void name_current(const std::string& name) = 0;
};

}  // namespace vornic
