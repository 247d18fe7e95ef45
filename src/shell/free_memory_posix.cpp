#include "free_memory.hpp"

#include <malloc.h>

namespace vornic {

// The C library keeps freed memory for later allocations, in every thread's arena; trimming returns
// the free pages of all of them.
void give_back_free_memory() { malloc_trim(0); }

}  // namespace vornic
