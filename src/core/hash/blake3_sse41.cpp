// Four inputs side by side in the 32-bit lanes of SSE registers. Built only where the compiler
// targets x86 with GNU attributes; the dispatcher uses it when the processor has SSE4.1.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

#include <immintrin.h>

#include "hash/blake3_impl.hpp"

#define VORNIC_SIMD __attribute__((target("sse4.1"), always_inline)) inline
#define VORNIC_SIMD_KERNEL __attribute__((target("sse4.1")))

namespace vornic::blake3_detail {

namespace {

using Vec = __m128i;
constexpr size_t kLanes = 4;

VORNIC_SIMD Vec add(Vec a, Vec b) { return _mm_add_epi32(a, b); }
VORNIC_SIMD Vec xor_(Vec a, Vec b) { return _mm_xor_si128(a, b); }
VORNIC_SIMD Vec rot16(Vec x) {
    return _mm_shuffle_epi8(x, _mm_set_epi8(13, 12, 15, 14, 9, 8, 11, 10, 5, 4, 7, 6, 1, 0, 3, 2));
}
VORNIC_SIMD Vec rot12(Vec x) { return _mm_or_si128(_mm_srli_epi32(x, 12), _mm_slli_epi32(x, 20)); }
VORNIC_SIMD Vec rot8(Vec x) {
    return _mm_shuffle_epi8(x, _mm_set_epi8(12, 15, 14, 13, 8, 11, 10, 9, 4, 7, 6, 5, 0, 3, 2, 1));
}
VORNIC_SIMD Vec rot7(Vec x) { return _mm_or_si128(_mm_srli_epi32(x, 7), _mm_slli_epi32(x, 25)); }
VORNIC_SIMD Vec set1(uint32_t w) { return _mm_set1_epi32(int(w)); }
VORNIC_SIMD Vec load_lanes(const uint32_t* words) { return _mm_load_si128(reinterpret_cast<const Vec*>(words)); }

// Turns four rows of four words into four columns: word w of row i lands in lane i of out[w].
VORNIC_SIMD void transpose4(const Vec* r, Vec* out) {
    const Vec t0 = _mm_unpacklo_epi32(r[0], r[1]);
    const Vec t1 = _mm_unpackhi_epi32(r[0], r[1]);
    const Vec t2 = _mm_unpacklo_epi32(r[2], r[3]);
    const Vec t3 = _mm_unpackhi_epi32(r[2], r[3]);
    out[0] = _mm_unpacklo_epi64(t0, t2);
    out[1] = _mm_unpackhi_epi64(t0, t2);
    out[2] = _mm_unpacklo_epi64(t1, t3);
    out[3] = _mm_unpackhi_epi64(t1, t3);
}

VORNIC_SIMD void load_message(const uint8_t* const* inputs, size_t offset, Vec* m) {
    for (int q = 0; q < 4; ++q) {
        Vec rows[4];
        for (int i = 0; i < 4; ++i)
            rows[i] = _mm_loadu_si128(reinterpret_cast<const Vec*>(inputs[i] + offset + 16 * q));
        transpose4(rows, m + 4 * q);
    }
}

VORNIC_SIMD void store_chaining_values(const Vec* h, uint8_t* out) {
    Vec rows[4];
    for (int half = 0; half < 2; ++half) {
        transpose4(h + 4 * half, rows);
        for (int i = 0; i < 4; ++i)
            _mm_storeu_si128(reinterpret_cast<Vec*>(out + 32 * i + 16 * half), rows[i]);
    }
}

#include "hash/blake3_simd_kernel.inc"

}  // namespace

void hash_many_sse41(const uint8_t* const* inputs, size_t count, size_t blocks, const uint32_t key[8], uint64_t counter,
                     bool increment_counter, uint8_t flags, uint8_t flags_start, uint8_t flags_end, uint8_t* out) {
    hash_in_groups(hash_many_portable, inputs, count, blocks, key, counter, increment_counter, flags, flags_start,
                   flags_end, out);
}

}  // namespace vornic::blake3_detail

#endif
