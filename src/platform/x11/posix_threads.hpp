#pragma once

#include "platform/threads.hpp"

namespace vornic {

// Detached std::threads, named with pthread_setname_np.
class PosixThreads : public Threads {
public:
    OsStatus spawn(const std::string& name, std::function<void()> body) override;
    void name_current(const std::string& name) override;
};

}  // namespace vornic
