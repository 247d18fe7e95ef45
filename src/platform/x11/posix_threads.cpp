#include "posix_threads.hpp"

#include <pthread.h>

namespace vornic {

void PosixThreads::name_current(const std::string& name) {
    // Linux limits names to 15 characters plus the terminator.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace vornic
