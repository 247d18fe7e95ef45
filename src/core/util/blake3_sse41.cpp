// Four inputs side by side in the 32-bit lanes of SSE registers. Built only where the compiler
// targets x86 with GNU attributes; the dispatcher uses it when the processor has SSE4.1.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

#include <immintrin.h>

#include "util/blake3_impl.hpp"

#define VORNIC_SSE41 __attribute__((target("sse4.1"), always_inline)) inline

namespace vornic::blake3_detail {

namespace {

VORNIC_SSE41 __m128i add(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
VORNIC_SSE41 __m128i xor_(__m128i a, __m128i b) { return _mm_xor_si128(a, b); }
VORNIC_SSE41 __m128i rot16(__m128i x) {
    return _mm_shuffle_epi8(x, _mm_set_epi8(13, 12, 15, 14, 9, 8, 11, 10, 5, 4, 7, 6, 1, 0, 3, 2));
}
VORNIC_SSE41 __m128i rot12(__m128i x) { return _mm_or_si128(_mm_srli_epi32(x, 12), _mm_slli_epi32(x, 20)); }
VORNIC_SSE41 __m128i rot8(__m128i x) {
    return _mm_shuffle_epi8(x, _mm_set_epi8(12, 15, 14, 13, 8, 11, 10, 9, 4, 7, 6, 5, 0, 3, 2, 1));
}
VORNIC_SSE41 __m128i rot7(__m128i x) { return _mm_or_si128(_mm_srli_epi32(x, 7), _mm_slli_epi32(x, 25)); }

VORNIC_SSE41 void g(__m128i* v, int a, int b, int c, int d, __m128i x, __m128i y) {
    v[a] = add(add(v[a], v[b]), x);
    v[d] = rot16(xor_(v[d], v[a]));
    v[c] = add(v[c], v[d]);
    v[b] = rot12(xor_(v[b], v[c]));
    v[a] = add(add(v[a], v[b]), y);
    v[d] = rot8(xor_(v[d], v[a]));
    v[c] = add(v[c], v[d]);
    v[b] = rot7(xor_(v[b], v[c]));
}

template <int R>
VORNIC_SSE41 void round(__m128i* v, const __m128i* m) {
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

// Turns four rows of four words into four columns: word w of row i lands in lane i of out[w].
VORNIC_SSE41 void transpose4(const __m128i* r, __m128i* out) {
    const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]);
    const __m128i t1 = _mm_unpackhi_epi32(r[0], r[1]);
    const __m128i t2 = _mm_unpacklo_epi32(r[2], r[3]);
    const __m128i t3 = _mm_unpackhi_epi32(r[2], r[3]);
    out[0] = _mm_unpacklo_epi64(t0, t2);
    out[1] = _mm_unpackhi_epi64(t0, t2);
    out[2] = _mm_unpacklo_epi64(t1, t3);
    out[3] = _mm_unpackhi_epi64(t1, t3);
}

__attribute__((target("sse4.1"))) void hash4(const uint8_t* const* inputs, size_t blocks, const uint32_t key[8],
                                             uint64_t counter, bool increment_counter, uint8_t flags,
                                             uint8_t flags_start, uint8_t flags_end, uint8_t* out) {
    alignas(16) uint32_t counter_lo[4];
    alignas(16) uint32_t counter_hi[4];
    for (int i = 0; i < 4; ++i) {
        const uint64_t c = counter + (increment_counter ? uint64_t(i) : 0);
        counter_lo[i] = uint32_t(c);
        counter_hi[i] = uint32_t(c >> 32);
    }
    const __m128i lo = _mm_load_si128(reinterpret_cast<const __m128i*>(counter_lo));
    const __m128i hi = _mm_load_si128(reinterpret_cast<const __m128i*>(counter_hi));
    __m128i h[8];
    for (int w = 0; w < 8; ++w)
        h[w] = _mm_set1_epi32(int(key[w]));
    for (size_t b = 0; b < blocks; ++b) {
        uint8_t block_flags = flags;
        if (b == 0) block_flags |= flags_start;
        if (b + 1 == blocks) block_flags |= flags_end;
        __m128i m[16];
        for (int q = 0; q < 4; ++q) {
            __m128i rows[4];
            for (int i = 0; i < 4; ++i)
                rows[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inputs[i] + b * block_len + 16 * q));
            transpose4(rows, m + 4 * q);
        }
        __m128i v[16] = {h[0],
                         h[1],
                         h[2],
                         h[3],
                         h[4],
                         h[5],
                         h[6],
                         h[7],
                         _mm_set1_epi32(int(iv[0])),
                         _mm_set1_epi32(int(iv[1])),
                         _mm_set1_epi32(int(iv[2])),
                         _mm_set1_epi32(int(iv[3])),
                         lo,
                         hi,
                         _mm_set1_epi32(int(block_len)),
                         _mm_set1_epi32(block_flags)};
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
    __m128i rows[4];
    for (int half = 0; half < 2; ++half) {
        transpose4(h + 4 * half, rows);
        for (int i = 0; i < 4; ++i)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32 * i + 16 * half), rows[i]);
    }
}

}  // namespace

void hash_many_sse41(const uint8_t* const* inputs, size_t count, size_t blocks, const uint32_t key[8], uint64_t counter,
                     bool increment_counter, uint8_t flags, uint8_t flags_start, uint8_t flags_end, uint8_t* out) {
    while (count >= 4) {
        hash4(inputs, blocks, key, counter, increment_counter, flags, flags_start, flags_end, out);
        inputs += 4;
        count -= 4;
        out += 4 * 32;
        if (increment_counter) counter += 4;
    }
    hash_many_portable(inputs, count, blocks, key, counter, increment_counter, flags, flags_start, flags_end, out);
}

}  // namespace vornic::blake3_detail

#endif
