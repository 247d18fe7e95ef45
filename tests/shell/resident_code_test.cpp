#include "resident_code.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vornic {
namespace {

// One mapping of a memory map: its first line and the fields that matter, the others at zero.
std::string mapping(const std::string& head, int anonymous_kb = 0, int swap_kb = 0, int locked_kb = 0,
                    int private_dirty_kb = 0) {
    return head +
           "\nSize:                100 kB\nRss:                  40 kB\nPss:                  20 kB\n"
           "Shared_Clean:         20 kB\nShared_Dirty:          0 kB\nPrivate_Clean:        20 kB\n"
           "Private_Dirty:   " +
           std::to_string(private_dirty_kb) +
           " kB\nReferenced:           40 kB\nAnonymous:       " + std::to_string(anonymous_kb) +
           " kB\nLazyFree:              0 kB\nSwap:            " + std::to_string(swap_kb) +
           " kB\nSwapPss:               0 kB\nLocked:          " + std::to_string(locked_kb) +
           " kB\nTHPeligible:    0\nVmFlags: rd ex mr mw me sd\n";
}

TEST(ResidentCode, TakesOnlyReadOnlyFileMappingsWithoutPagesOfTheirOwn) {
    const std::string lib = "/usr/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6.4.2";
    const std::string smaps =
        // The library's code and read-only data: given back.
        mapping("7f0000000000-7f0000100000 r-xp 00001000 fe:01 1234 " + lib) +
        mapping("7f0000100000-7f0000180000 r--p 00101000 fe:01 1234 " + lib) +
        // Its relocated data, read-only since loading but written into before: kept.
        mapping("7f0000180000-7f00001a0000 r--p 00181000 fe:01 1234 " + lib, 128) +
        // Its writable data, and the heap: kept.
        mapping("7f00001a0000-7f00001a2000 rw-p 001a1000 fe:01 1234 " + lib) +
        mapping("55d000000000-55d000400000 rw-p 00000000 00:00 0                          [heap]", 4096) +
        // Anonymous memory, the kernel's pages, a device, shared memory, a deleted file: kept.
        mapping("7f1000000000-7f1000100000 r--p 00000000 00:00 0 ") +
        mapping("7ffd00000000-7ffd00002000 r-xp 00000000 00:00 0                          [vdso]") +
        mapping("7f2000000000-7f2000010000 r--p 00000000 00:05 77 /dev/dri/card0") +
        mapping("7f3000000000-7f3000800000 r--p 00000000 00:01 88 /memfd:shared_memory (deleted)") +
        mapping("7f4000000000-7f4000010000 r-xp 00000000 fe:01 99 /tmp/old/libgone.so (deleted)") +
        // A shared mapping of a file (another process may write it): kept.
        mapping("7f5000000000-7f5000010000 r--s 00000000 fe:01 55 /var/cache/fontconfig/cache-9") +
        // A font, a swapped-out or locked page, a dirty page: the font given back, the others kept.
        mapping("7f6000000000-7f6000040000 r--p 00000000 fe:01 66 /usr/share/fonts/DejaVuSans.ttf") +
        mapping("7f7000000000-7f7000010000 r--p 00000000 fe:01 67 /usr/lib/libswapped.so", 0, 8) +
        mapping("7f8000000000-7f8000010000 r-xp 00000000 fe:01 68 /usr/lib/liblocked.so", 0, 0, 64) +
        mapping("7f9000000000-7f9000010000 r-xp 00000000 fe:01 69 /usr/lib/libpatched.so", 0, 0, 0, 4) +
        // A path with spaces in it.
        mapping("7fa000000000-7fa000001000 r--p 00000000 fe:01 70 /home/u/My Fonts/a b.otf");
    const std::vector<AddressRange> expected = {
        {0x7f0000000000, 0x100000}, {0x7f0000100000, 0x80000}, {0x7f6000000000, 0x40000}, {0x7fa000000000, 0x1000}};
    EXPECT_EQ(clean_file_ranges(smaps), expected);
}

TEST(ResidentCode, IgnoresLinesThatAreNotAMemoryMap) {
    EXPECT_TRUE(clean_file_ranges("").empty());
    EXPECT_TRUE(clean_file_ranges("garbage\nRss: 4 kB\n").empty());
    // A range that does not parse, or runs backwards, is no mapping; the fields after it belong to none.
    EXPECT_TRUE(clean_file_ranges("zz-7f01 r-xp 0 fe:01 1 /usr/lib/a.so\nAnonymous: 0 kB\n").empty());
    EXPECT_TRUE(clean_file_ranges("7f02-7f01 r-xp 0 fe:01 1 /usr/lib/a.so\n").empty());
    // The last mapping counts without a line ending after it.
    const std::vector<AddressRange> last = {{0x1000, 0x1000}};
    EXPECT_EQ(clean_file_ranges("1000-2000 r-xp 00000000 fe:01 1 /usr/lib/a.so"), last);
}

}  // namespace
}  // namespace vornic
