#pragma once

#include <cstdint>

namespace vornic {

// Ends one of the program's own child processes at once (a web engine renderer that no longer
// answers); a stopped process ends too. Nothing happens for a pid of 0 or less.
void end_child_process(int64_t pid);

}  // namespace vornic
