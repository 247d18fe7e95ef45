#pragma once

#include "detached_threads.hpp"

namespace vornic::x11 {

// Detached std::threads, named with pthread_setname_np.
class PosixThreads : public DetachedThreads {
public:
    void name_current(const std::string& name) override;
};

}  // namespace vornic::x11
