#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vornic {

// A range of the process's address space, [start, start + length).
struct AddressRange {
    uint64_t start = 0;
    uint64_t length = 0;
    bool operator==(const AddressRange&) const = default;
};

// The mappings of a process's memory map (the text of /proc/<pid>/smaps) whose resident pages are all
// clean copies of a file's pages: read-only, private mappings of a regular file (code, read-only data,
// fonts, resource packs) that hold no page of their own (no copy written into, as the relocated data a
// library keeps read-only after loading, and nothing swapped or locked). Dropping such a mapping's pages
// loses nothing: a page used again is mapped again from the file. Device files, shared memory, deleted
// files and the kernel's own pages are left out.
std::vector<AddressRange> clean_file_ranges(std::string_view smaps);

// Unmaps the resident pages of those mappings of this process. Start-up runs a great deal of code once
// (the web engine's and the toolkit's initialisation) whose pages would otherwise stay counted against
// the program for the whole session; what runs later comes back from the file's pages, which the
// system still caches. Returns the bytes of address space given back (0 where the system has no such
// call).
uint64_t give_back_clean_file_pages();

}  // namespace vornic
