#include "free_memory.hpp"

namespace vornic {

// The system's heap decommits large free regions by itself.
void give_back_free_memory() {}

}  // namespace vornic
