#include "large_blocks.hpp"

namespace vornic {

// The system's heap gives large blocks back on its own.
void return_large_blocks_to_system() {}

}  // namespace vornic
