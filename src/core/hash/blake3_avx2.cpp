// Eight inputs side by side in the 32-bit lanes of AVX2 registers. Built only where the compiler
// targets x86 with GNU attributes; the dispatcher uses it when the processor has AVX2.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

#include <immintrin.h>

#include "hash/blake3_impl.hpp"

// The target attribute applies per function, so AVX2 code is generated here without raising the
// instruction set of the whole build. Forced inlining needs a caller whose own target includes
// avx2, hence the matching attribute on the kernel macro.
#define VORNIC_SIMD __attribute__((target("avx2"), always_inline)) inline
#define VORNIC_SIMD_KERNEL __attribute__((target("avx2")))

namespace vornic::blake3_detail {

namespace {

using Vec = __m256i;
// 256 bits hold eight 32-bit words; the dispatcher lists this version with degree 8, and the two
// must agree.
constexpr size_t kLanes = 8;

VORNIC_SIMD Vec add(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
VORNIC_SIMD Vec xor_(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
VORNIC_SIMD Vec rot16(Vec x) {
    // The shuffle works inside each 128-bit half, so the sixteen indices appear twice, highest
    // byte first: 0x44332211 becomes 0x22114433.
    return _mm256_shuffle_epi8(x, _mm256_set_epi8(13, 12, 15, 14, 9, 8, 11, 10, 5, 4, 7, 6, 1, 0, 3, 2, 13, 12, 15, 14,
                                                  9, 8, 11, 10, 5, 4, 7, 6, 1, 0, 3, 2));
}
// Twelve bits is no whole number of bytes, so a byte shuffle can't do it; AVX2 has no 32-bit
// rotate, so two shifts summing to 32 are joined.
VORNIC_SIMD Vec rot12(Vec x) { return _mm256_or_si256(_mm256_srli_epi32(x, 12), _mm256_slli_epi32(x, 20)); }
VORNIC_SIMD Vec rot8(Vec x) {
    return _mm256_shuffle_epi8(x, _mm256_set_epi8(12, 15, 14, 13, 8, 11, 10, 9, 4, 7, 6, 5, 0, 3, 2, 1, 12, 15, 14, 13,
                                                  8, 11, 10, 9, 4, 7, 6, 5, 0, 3, 2, 1));
}
VORNIC_SIMD Vec rot7(Vec x) { return _mm256_or_si256(_mm256_srli_epi32(x, 7), _mm256_slli_epi32(x, 25)); }
VORNIC_SIMD Vec set1(uint32_t w) { return _mm256_set1_epi32(int(w)); }
// This is an aligned load: words must lie on a 32-byte boundary or the processor may fault.
VORNIC_SIMD Vec load_lanes(const uint32_t* words) { return _mm256_load_si256(reinterpret_cast<const Vec*>(words)); }

// Turns eight rows of eight words into eight columns: word w of row i lands in lane i of out[w].
VORNIC_SIMD void transpose8(const Vec* r, Vec* out) {
    // Unpacking stays within each 128-bit half, so t0 holds words 0 and 1 of rows 0 and 1 in its
    // low half and words 4 and 5 in its high half.
    const Vec t0 = _mm256_unpacklo_epi32(r[0], r[1]);
    const Vec t1 = _mm256_unpackhi_epi32(r[0], r[1]);
    const Vec t2 = _mm256_unpacklo_epi32(r[2], r[3]);
    const Vec t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    const Vec t4 = _mm256_unpacklo_epi32(r[4], r[5]);
    const Vec t5 = _mm256_unpackhi_epi32(r[4], r[5]);
    const Vec t6 = _mm256_unpacklo_epi32(r[6], r[7]);
    const Vec t7 = _mm256_unpackhi_epi32(r[6], r[7]);
    // Now u0 has word 0 of rows 0 to 3 below and word 4 of the same rows above.
    const Vec u0 = _mm256_unpacklo_epi64(t0, t2);
    const Vec u1 = _mm256_unpackhi_epi64(t0, t2);
    const Vec u2 = _mm256_unpacklo_epi64(t1, t3);
    const Vec u3 = _mm256_unpackhi_epi64(t1, t3);
    const Vec u4 = _mm256_unpacklo_epi64(t4, t6);
    const Vec u5 = _mm256_unpackhi_epi64(t4, t6);
    const Vec u6 = _mm256_unpacklo_epi64(t5, t7);
    const Vec u7 = _mm256_unpackhi_epi64(t5, t7);
    // 0x20 joins the two low halves and 0x31 the two high ones, so out[0] gets word 0 of all eight
    // rows and out[4] gets word 4.
    out[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    out[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    out[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    out[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    out[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    out[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    out[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    out[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

VORNIC_SIMD void load_message(const uint8_t* const* inputs, size_t offset, Vec* m) {
    Vec rows[8];
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i < 8; ++i) {
            // One hint per 64-byte block is enough, so the second half skips it; 256 bytes ahead
            // is four blocks on.
            if (half == 0) _mm_prefetch(reinterpret_cast<const char*>(inputs[i] + offset + 256), _MM_HINT_T0);
            rows[i] = _mm256_loadu_si256(reinterpret_cast<const Vec*>(inputs[i] + offset + 32 * half));
        }
        transpose8(rows, m + 8 * half);
    }
}

VORNIC_SIMD void store_chaining_values(const Vec* h, uint8_t* out) {
    Vec rows[8];
    // Transposing again undoes the lane layout: row i becomes the eight words of input i, written
    // as 32 bytes at out + 32 * i.
    transpose8(h, rows);
    for (int i = 0; i < 8; ++i)
        _mm256_storeu_si256(reinterpret_cast<Vec*>(out + 32 * i), rows[i]);
}

#include "hash/blake3_simd_kernel.inc"

}  // namespace

void hash_many_avx2(const uint8_t* const* inputs, size_t count, size_t blocks, const uint32_t key[8], uint64_t counter,
                    bool increment_counter, uint8_t flags, uint8_t flags_start, uint8_t flags_end, uint8_t* out) {
    // detect() accepts AVX2 only together with SSE4.1, so the function passed here can run
    // wherever this one is chosen.
    hash_in_groups(hash_many_sse41, inputs, count, blocks, key, counter, increment_counter, flags, flags_start,
                   flags_end, out);
}

}  // namespace vornic::blake3_detail

#endif
