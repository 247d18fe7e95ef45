#include "exit_checks.hpp"

namespace vornic {

// The Windows build has no LeakSanitizer.
void run_exit_checks() {}

}  // namespace vornic
