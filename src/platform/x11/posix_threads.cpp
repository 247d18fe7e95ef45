#include "posix_threads.hpp"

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
    // On Linux the nice value belongs to each thread, named by its thread id.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
}

}  // namespace vornic::x11
