#pragma once

#include "detached_threads.hpp"

namespace vornic::x11 {

// Detached std::threads, named with pthread_setname_np; a lowered thread's nice value goes up by 10
// (at most 19).
class PosixThreads : public DetachedThreads {
public:
    void name_current(const std::string& name) override;
    void lower_current_priority() override;
};

}  // namespace vornic::x11
