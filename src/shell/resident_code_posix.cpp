#include <sys/mman.h>

#include <fstream>
#include <sstream>
#include <string>

#include "resident_code.hpp"

namespace vornic {

uint64_t give_back_clean_file_pages() {
    std::ifstream file("/proc/self/smaps");
    if (!file) return 0;
    std::ostringstream text;
    text << file.rdbuf();
    uint64_t given = 0;
    // A read-only private mapping of a file cannot gain a page of its own between the reading and the
    // call (nothing writes into it); its pages come back from the file when touched again.
    for (const AddressRange& range : clean_file_ranges(text.str()))
        if (madvise(reinterpret_cast<void*>(range.start), range.length, MADV_DONTNEED) == 0) given += range.length;
    return given;
}

}  // namespace vornic
