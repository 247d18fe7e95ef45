#include "posix_threads.hpp"

#include <algorithm>
#include <cerrno>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vornic::x11 {

void PosixThreads::name_current(const std::string& name) {
    // Linux limits names to 15 characters plus the terminator.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

void PosixThreads::lower_current_priority() {
    // On Linux the nice value belongs to each thread, named by its thread id; threads it starts
    // inherit it.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, tid);
    if (errno == 0) (void)setpriority(PRIO_PROCESS, tid, std::min(19, now + 10));
}

}  // namespace vornic::x11
