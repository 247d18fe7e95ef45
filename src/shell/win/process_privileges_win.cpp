#include "process_privileges.hpp"

namespace vornic {

// Windows has no root; the sandbox runs under an administrator too.
bool running_as_root() { return false; }

}  // namespace vornic
