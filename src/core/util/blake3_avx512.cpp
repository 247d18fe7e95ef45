// Sixteen inputs side by side in the 32-bit lanes of AVX-512 registers. Built only where the compiler
// targets x86 with GNU attributes; the dispatcher uses it when the processor has AVX-512F.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

// GCC 12 warns about the deliberately undefined inputs inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <immintrin.h>

#include "util/blake3_impl.hpp"

#define VORNIC_AVX512 __attribute__((target("avx512f"), always_inline)) inline

namespace vornic::blake3_detail {

namespace {

VORNIC_AVX512 __m512i add(__m512i a, __m512i b) { return _mm512_add_epi32(a, b); }
VORNIC_AVX512 __m512i xor_(__m512i a, __m512i b) { return _mm512_xor_si512(a, b); }

VORNIC_AVX512 void g(__m512i* v, int a, int b, int c, int d, __m512i x, __m512i y) {
    v[a] = add(add(v[a], v[b]), x);
    v[d] = _mm512_ror_epi32(xor_(v[d], v[a]), 16);
    v[c] = add(v[c], v[d]);
    v[b] = _mm512_ror_epi32(xor_(v[b], v[c]), 12);
    v[a] = add(add(v[a], v[b]), y);
    v[d] = _mm512_ror_epi32(xor_(v[d], v[a]), 8);
    v[c] = add(v[c], v[d]);
    v[b] = _mm512_ror_epi32(xor_(v[b], v[c]), 7);
}

template <int R>
VORNIC_AVX512 void round(__m512i* v, const __m512i* m) {
    constexpr const uint8_t* s = msg_schedule[R];
    g(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
    g(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
    g(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
    g(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
    g(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
    g(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
    g(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
    g(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
}

// Turns sixteen rows of sixteen words into sixteen columns: word w of row i lands in lane i of out[w].
VORNIC_AVX512 void transpose16(const __m512i* r, __m512i* out) {
    __m512i a[16];
    for (int k = 0; k < 8; ++k) {
        a[2 * k] = _mm512_unpacklo_epi32(r[2 * k], r[2 * k + 1]);
        a[2 * k + 1] = _mm512_unpackhi_epi32(r[2 * k], r[2 * k + 1]);
    }
    // b[4k + j], 128-bit lane q: word 4q + j of rows 4k .. 4k + 3.
    __m512i b[16];
    for (int k = 0; k < 4; ++k) {
        b[4 * k] = _mm512_unpacklo_epi64(a[4 * k], a[4 * k + 2]);
        b[4 * k + 1] = _mm512_unpackhi_epi64(a[4 * k], a[4 * k + 2]);
        b[4 * k + 2] = _mm512_unpacklo_epi64(a[4 * k + 1], a[4 * k + 3]);
        b[4 * k + 3] = _mm512_unpackhi_epi64(a[4 * k + 1], a[4 * k + 3]);
    }
    // What is left is a 4x4 transpose of 128-bit lanes for each j.
    for (int j = 0; j < 4; ++j) {
        const __m512i c0 = _mm512_shuffle_i32x4(b[j], b[4 + j], 0x44);
        const __m512i c1 = _mm512_shuffle_i32x4(b[j], b[4 + j], 0xEE);
        const __m512i c2 = _mm512_shuffle_i32x4(b[8 + j], b[12 + j], 0x44);
        const __m512i c3 = _mm512_shuffle_i32x4(b[8 + j], b[12 + j], 0xEE);
        out[j] = _mm512_shuffle_i32x4(c0, c2, 0x88);
        out[4 + j] = _mm512_shuffle_i32x4(c0, c2, 0xDD);
        out[8 + j] = _mm512_shuffle_i32x4(c1, c3, 0x88);
        out[12 + j] = _mm512_shuffle_i32x4(c1, c3, 0xDD);
    }
}

__attribute__((target("avx512f"))) void hash16(const uint8_t* const* inputs, size_t blocks, const uint32_t key[8],
                                               uint64_t counter, bool increment_counter, uint8_t flags,
                                               uint8_t flags_start, uint8_t flags_end, uint8_t* out) {
    alignas(64) uint32_t counter_lo[16];
    alignas(64) uint32_t counter_hi[16];
    for (int i = 0; i < 16; ++i) {
        const uint64_t c = counter + (increment_counter ? uint64_t(i) : 0);
        counter_lo[i] = uint32_t(c);
        counter_hi[i] = uint32_t(c >> 32);
    }
    const __m512i lo = _mm512_load_si512(counter_lo);
    const __m512i hi = _mm512_load_si512(counter_hi);
    __m512i h[8];
    for (int w = 0; w < 8; ++w)
        h[w] = _mm512_set1_epi32(int(key[w]));
    for (size_t b = 0; b < blocks; ++b) {
        uint8_t block_flags = flags;
        if (b == 0) block_flags |= flags_start;
        if (b + 1 == blocks) block_flags |= flags_end;
        __m512i rows[16];
        for (int i = 0; i < 16; ++i) {
            // Sixteen streams at once are more than the hardware prefetcher follows well.
            _mm_prefetch(reinterpret_cast<const char*>(inputs[i] + b * block_len + 256), _MM_HINT_T0);
            rows[i] = _mm512_loadu_si512(inputs[i] + b * block_len);
        }
        __m512i m[16];
        transpose16(rows, m);
        __m512i v[16] = {h[0],
                         h[1],
                         h[2],
                         h[3],
                         h[4],
                         h[5],
                         h[6],
                         h[7],
                         _mm512_set1_epi32(int(iv[0])),
                         _mm512_set1_epi32(int(iv[1])),
                         _mm512_set1_epi32(int(iv[2])),
                         _mm512_set1_epi32(int(iv[3])),
                         lo,
                         hi,
                         _mm512_set1_epi32(int(block_len)),
                         _mm512_set1_epi32(block_flags)};
        round<0>(v, m);
        round<1>(v, m);
        round<2>(v, m);
        round<3>(v, m);
        round<4>(v, m);
        round<5>(v, m);
        round<6>(v, m);
        for (int w = 0; w < 8; ++w)
            h[w] = xor_(v[w], v[w + 8]);
    }
    // Words of the chaining values are regrouped per input; this happens once per input, so plainly.
    alignas(64) uint32_t words[8][16];
    for (int w = 0; w < 8; ++w)
        _mm512_store_si512(words[w], h[w]);
    for (int i = 0; i < 16; ++i)
        for (int w = 0; w < 8; ++w)
            store32(out + 32 * i + 4 * w, words[w][i]);
}

}  // namespace

void hash_many_avx512(const uint8_t* const* inputs, size_t count, size_t blocks, const uint32_t key[8],
                      uint64_t counter, bool increment_counter, uint8_t flags, uint8_t flags_start, uint8_t flags_end,
                      uint8_t* out) {
    while (count >= 16) {
        hash16(inputs, blocks, key, counter, increment_counter, flags, flags_start, flags_end, out);
        inputs += 16;
        count -= 16;
        out += 16 * 32;
        if (increment_counter) counter += 16;
    }
    hash_many_avx2(inputs, count, blocks, key, counter, increment_counter, flags, flags_start, flags_end, out);
}

}  // namespace vornic::blake3_detail

#endif
