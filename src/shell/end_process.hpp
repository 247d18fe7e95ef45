#pragma once

#include <cstdint>
#include <optional>

namespace vornic {

// Ends one of the program's own child processes at once (a web engine renderer that no longer
// answers); a stopped process ends too. Nothing happens for a pid of 0 or less.
void end_child_process(int64_t pid);

// The processor time a child process has used so far, in the system's own units (only differences
// between two readings mean anything); none when it cannot be read. A renderer that does not answer but
// whose time still moves is busy, not hung.
std::optional<uint64_t> child_process_cpu_time(int64_t pid);

// The bytes of memory a child process has resident now; none when it cannot be read (on Windows, where
// the renderer is left as it is).
std::optional<uint64_t> child_process_resident_bytes(int64_t pid);

}  // namespace vornic
