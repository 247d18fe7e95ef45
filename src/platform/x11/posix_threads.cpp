#include "posix_threads.hpp"

#include <pthread.h>

namespace vornic::x11 {

void PosixThreads::name_current(const std::string& name) {
    // Linux limits names to 15 characters plus the terminator.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace vornic::x11
