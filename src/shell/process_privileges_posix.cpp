/*
 * Decides by the effective user id, so a setuid-root start counts too.
 */
#include <unistd.h>

#include "process_privileges.hpp"

namespace vornic {

bool running_as_root() { return geteuid() == 0; }

}  // namespace vornic
