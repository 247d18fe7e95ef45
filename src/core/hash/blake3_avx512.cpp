// Sixteen inputs side by side in the 32-bit lanes of AVX-512 registers. Built only where the compiler
// targets x86 with GNU attributes; the dispatcher uses it when the processor has AVX-512F.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

// GCC 12 warns about the deliberately undefined inputs inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <immintrin.h>

#include "hash/blake3_impl.hpp"

#define VORNIC_SIMD __attribute__((target("avx512f"), always_inline)) inline
#define VORNIC_SIMD_KERNEL __attribute__((target("avx512f")))

namespace vornic::blake3_detail {

namespace {

using Vec = __m512i;
constexpr size_t kLanes = 16;

VORNIC_SIMD Vec add(Vec a, Vec b) { return _mm512_add_epi32(a, b); }
VORNIC_SIMD Vec xor_(Vec a, Vec b) { return _mm512_xor_si512(a, b); }
VORNIC_SIMD Vec rot16(Vec x) { return _mm512_ror_epi32(x, 16); }
VORNIC_SIMD Vec rot12(Vec x) { return _mm512_ror_epi32(x, 12); }
VORNIC_SIMD Vec rot8(Vec x) { return _mm512_ror_epi32(x, 8); }
VORNIC_SIMD Vec rot7(Vec x) { return _mm512_ror_epi32(x, 7); }
VORNIC_SIMD Vec set1(uint32_t w) { return _mm512_set1_epi32(int(w)); }
VORNIC_SIMD Vec load_lanes(const uint32_t* words) { return _mm512_load_si512(words); }

// Turns sixteen rows of sixteen words into sixteen columns: word w of row i lands in lane i of out[w].
VORNIC_SIMD void transpose16(const Vec* r, Vec* out) {
    Vec a[16];
    for (int k = 0; k < 8; ++k) {
        a[2 * k] = _mm512_unpacklo_epi32(r[2 * k], r[2 * k + 1]);
        a[2 * k + 1] = _mm512_unpackhi_epi32(r[2 * k], r[2 * k + 1]);
    }
    // b[4k + j], 128-bit lane q: word 4q + j of rows 4k .. 4k + 3.
    Vec b[16];
    for (int k = 0; k < 4; ++k) {
        b[4 * k] = _mm512_unpacklo_epi64(a[4 * k], a[4 * k + 2]);
        b[4 * k + 1] = _mm512_unpackhi_epi64(a[4 * k], a[4 * k + 2]);
        b[4 * k + 2] = _mm512_unpacklo_epi64(a[4 * k + 1], a[4 * k + 3]);
        b[4 * k + 3] = _mm512_unpackhi_epi64(a[4 * k + 1], a[4 * k + 3]);
    }
    // What is left is a 4x4 transpose of 128-bit lanes for each j.
    for (int j = 0; j < 4; ++j) {
        const Vec c0 = _mm512_shuffle_i32x4(b[j], b[4 + j], 0x44);
        const Vec c1 = _mm512_shuffle_i32x4(b[j], b[4 + j], 0xEE);
        const Vec c2 = _mm512_shuffle_i32x4(b[8 + j], b[12 + j], 0x44);
        const Vec c3 = _mm512_shuffle_i32x4(b[8 + j], b[12 + j], 0xEE);
        out[j] = _mm512_shuffle_i32x4(c0, c2, 0x88);
        out[4 + j] = _mm512_shuffle_i32x4(c0, c2, 0xDD);
        out[8 + j] = _mm512_shuffle_i32x4(c1, c3, 0x88);
        out[12 + j] = _mm512_shuffle_i32x4(c1, c3, 0xDD);
    }
}

VORNIC_SIMD void load_message(const uint8_t* const* inputs, size_t offset, Vec* m) {
    Vec rows[16];
    for (int i = 0; i < 16; ++i) {
        // Sixteen streams at once are more than the hardware prefetcher follows well.
        _mm_prefetch(reinterpret_cast<const char*>(inputs[i] + offset + 256), _MM_HINT_T0);
        rows[i] = _mm512_loadu_si512(inputs[i] + offset);
    }
    transpose16(rows, m);
}

// Words of the chaining values are regrouped per input; this happens once per input, so plainly.
VORNIC_SIMD void store_chaining_values(const Vec* h, uint8_t* out) {
    alignas(64) uint32_t words[8][16];
    for (int w = 0; w < 8; ++w)
        _mm512_store_si512(words[w], h[w]);
    for (int i = 0; i < 16; ++i)
        for (int w = 0; w < 8; ++w)
            store32(out + 32 * i + 4 * w, words[w][i]);
}

#include "hash/blake3_simd_kernel.inc"

}  // namespace

void hash_many_avx512(const uint8_t* const* inputs, size_t count, size_t blocks, const uint32_t key[8],
                      uint64_t counter, bool increment_counter, uint8_t flags, uint8_t flags_start, uint8_t flags_end,
                      uint8_t* out) {
    hash_in_groups(hash_many_avx2, inputs, count, blocks, key, counter, increment_counter, flags, flags_start,
                   flags_end, out);
}

}  // namespace vornic::blake3_detail

#endif
