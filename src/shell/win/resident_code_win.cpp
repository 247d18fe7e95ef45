#include "resident_code.hpp"

namespace vornic {

uint64_t give_back_clean_file_pages() { return 0; }

}  // namespace vornic
