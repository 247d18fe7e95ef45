// Counting wrappers for the linker's --wrap (see bench/CMakeLists.txt) and a replaced operator new.
#include "work_counters.hpp"

#include <spng.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <span>

namespace vornic::bench {
namespace {

// Tallies, for the whole process, the work done by selected library calls and by large
// allocations. The wrapped functions add to three counters and forward to the real function, while
// the replaced operator new feeds the two large-block ones. Nothing resets a counter, so one
// reading covers everything since the program started and callers subtract two readings.
std::atomic<uint64_t> g_decodes{0}, g_deflated{0}, g_hashed{0}, g_large_blocks{0}, g_large_bytes{0};

// Runs inside operator new, so it must not allocate, or it would call itself. The bound is
// inclusive: a request of 262144 bytes counts, one of 262143 does not.
void note_allocation(std::size_t n) {
    if (n >= kLargeBlock) {
        g_large_blocks.fetch_add(1, std::memory_order_relaxed);
        g_large_bytes.fetch_add(n, std::memory_order_relaxed);
    }
}

}  // namespace

WorkCounts work_counts() {
    // Five separate loads, not one snapshot: work still running on another thread may show in one
    // field and not in another.
    return {g_decodes.load(), g_deflated.load(), g_hashed.load(), g_large_blocks.load(), g_large_bytes.load()};
}

// The later reading goes on the left; the fields are unsigned, so swapped operands wrap round to
// huge values.
WorkCounts operator-(const WorkCounts& a, const WorkCounts& b) {
    return {a.decodes - b.decodes, a.deflated_bytes - b.deflated_bytes, a.hashed_bytes - b.hashed_bytes,
            a.large_blocks - b.large_blocks, a.large_bytes - b.large_bytes};
}

}  // namespace vornic::bench

using vornic::bench::g_decodes;
using vornic::bench::g_deflated;
using vornic::bench::g_hashed;

extern "C" {
int __real_spng_decode_image(spng_ctx* ctx, void* out, size_t len, int fmt, int flags);
int __wrap_spng_decode_image(spng_ctx* ctx, void* out, size_t len, int fmt, int flags) {
    g_decodes.fetch_add(1);
    return __real_spng_decode_image(ctx, out, len, fmt, flags);
}

int __real_deflateEnd(z_streamp strm);
int __wrap_deflateEnd(z_streamp strm) {
    // total_in is the running count of uncompressed input, so one add at the end covers a stream
    // however many deflate calls fed it.
    g_deflated.fetch_add(strm->total_in);
    return __real_deflateEnd(strm);
}

// vornic::Blake3::update(std::span<const uint8_t>): the object, then the span, as the x86-64 calling
// convention passes a member function's arguments.
void __real__ZN6vornic6Blake36updateESt4spanIKhLm18446744073709551615EE(void* self, std::span<const uint8_t> data);
// The symbol spells out the signature, with 18446744073709551615 as the span's dynamic extent, so
// changing update's parameters means changing this name too.
void __wrap__ZN6vornic6Blake36updateESt4spanIKhLm18446744073709551615EE(void* self, std::span<const uint8_t> data) {
    g_hashed.fetch_add(data.size());
    __real__ZN6vornic6Blake36updateESt4spanIKhLm18446744073709551615EE(self, data);
}
}

void* operator new(std::size_t n) {
    vornic::bench::note_allocation(n);
    // malloc(0) may return null, which would read as out of memory here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
