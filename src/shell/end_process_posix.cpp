#include "end_process.hpp"

#include <signal.h>
#include <sys/types.h>

namespace vornic {

void end_child_process(int64_t pid) {
    if (pid > 0) (void)::kill(pid_t(pid), SIGKILL);
}

}  // namespace vornic
