#pragma once

#include "platform/threads.hpp"

namespace vornic {

// Detached std::threads, named with SetThreadDescription where the system has it.
class WinThreads : public Threads {
public:
    OsStatus spawn(const std::string& name, std::function<void()> body) override;
    void name_current(const std::string& name) override;
};

}  // namespace vornic
