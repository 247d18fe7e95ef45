#pragma once

#include <cstdint>

namespace vornic::bench {

// What the program did between two readings, counted where the work happens: the PNG decoder's
// decodes, the bytes deflate compressed (PNG encodes), the bytes BLAKE3 hashed, and the large blocks
// allocated (copies of a picture or its PNG). The linker routes those calls through counting wrappers
// in this benchmark alone (work_counters.cpp); the program itself carries no counter.
struct WorkCounts {
    uint64_t decodes = 0;
    uint64_t deflated_bytes = 0;
    uint64_t hashed_bytes = 0;
    uint64_t large_blocks = 0;  // allocations of at least kLargeBlock bytes
    uint64_t large_bytes = 0;
};

inline constexpr uint64_t kLargeBlock = uint64_t{256} << 10;

WorkCounts work_counts();
WorkCounts operator-(const WorkCounts& a, const WorkCounts& b);

}  // namespace vornic::bench
