#pragma once

#include <string>

#include "detached_threads.hpp"

namespace vornic {

// Detached std::threads, named with SetThreadDescription where the system has it.
class WinThreads : public DetachedThreads {
public:
    void name_current(const std::string& name) override;
    void lower_current_priority() override;
};

// Names the calling thread for debuggers and crash dumps; does nothing before Windows 10 1607.
void set_current_thread_name(const std::string& name);

}  // namespace vornic
