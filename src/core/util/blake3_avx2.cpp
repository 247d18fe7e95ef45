// Eight inputs side by side in the 32-bit lanes of AVX2 registers. Built only where the compiler
// targets x86 with GNU attributes; the dispatcher uses it when the processor has AVX2.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

#include <immintrin.h>

#include "util/blake3_impl.hpp"

// The target attribute lets these helpers use AVX2 without a compiler flag for the whole file.
// Being always inlined, they can only be called from functions that have the AVX2 target as well,
// as hash8 does.
#define VORNIC_AVX2 __attribute__((target("avx2"), always_inline)) inline

namespace vornic::blake3_detail {

namespace {

VORNIC_AVX2 __m256i add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
VORNIC_AVX2 __m256i xor_(__m256i a, __m256i b) { return _mm256_xor_si256(a, b); }
// Swaps the 16-bit halves of each word with a single shuffle. The indexes run from the highest
// byte down, and the pattern appears twice because the shuffle works within each 128-bit half.
VORNIC_AVX2 __m256i rot16(__m256i x) {
    return _mm256_shuffle_epi8(x, _mm256_set_epi8(13, 12, 15, 14, 9, 8, 11, 10, 5, 4, 7, 6, 1, 0, 3, 2, 13, 12, 15, 14,
                                                  9, 8, 11, 10, 5, 4, 7, 6, 1, 0, 3, 2));
}
// AVX2 has no 32-bit rotate, and 12 bits is not a whole number of bytes, so two shifts that add up
// to 32 are joined.
VORNIC_AVX2 __m256i rot12(__m256i x) { return _mm256_or_si256(_mm256_srli_epi32(x, 12), _mm256_slli_epi32(x, 20)); }
// Result byte 0 takes source byte 1 and byte 3 takes byte 0: 0x11223344 becomes 0x44112233.
VORNIC_AVX2 __m256i rot8(__m256i x) {
    return _mm256_shuffle_epi8(x, _mm256_set_epi8(12, 15, 14, 13, 8, 11, 10, 9, 4, 7, 6, 5, 0, 3, 2, 1, 12, 15, 14, 13,
                                                  8, 11, 10, 9, 4, 7, 6, 5, 0, 3, 2, 1));
}
VORNIC_AVX2 __m256i rot7(__m256i x) { return _mm256_or_si256(_mm256_srli_epi32(x, 7), _mm256_slli_epi32(x, 25)); }

// a to d are indexes into v. Each step needs the result of the one before, so the order is fixed;
// the eight lanes never mix.
VORNIC_AVX2 void g(__m256i* v, int a, int b, int c, int d, __m256i x, __m256i y) {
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
VORNIC_AVX2 void round(__m256i* v, const __m256i* m) {
    constexpr const uint8_t* s = msg_schedule[R];
    // These four calls mix the columns of the 4x4 state, the next four its diagonals. Calls within
    // a group touch separate words, but the two groups cannot be swapped.
    g(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
    g(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
    g(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
    g(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
    g(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
    g(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
    g(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
    g(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
}

// Turns eight rows of eight words into eight columns: word w of row i lands in lane i of out[w].
VORNIC_AVX2 void transpose8(const __m256i* r, __m256i* out) {
    // Unpacking works within 128-bit halves: t0 holds words 0 and 1 of rows 0 and 1 in its low
    // half, words 4 and 5 in its high half.
    const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]);
    const __m256i t1 = _mm256_unpackhi_epi32(r[0], r[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]);
    const __m256i t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]);
    const __m256i t5 = _mm256_unpackhi_epi32(r[4], r[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]);
    const __m256i t7 = _mm256_unpackhi_epi32(r[6], r[7]);
    // Now each half holds one word of four rows: u0 has word 0 of rows 0 to 3 low and word 4 high,
    // and u4 the same for rows 4 to 7.
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2);
    const __m256i u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3);
    const __m256i u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6);
    const __m256i u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7);
    const __m256i u7 = _mm256_unpackhi_epi64(t5, t7);
    // 0x20 joins the two low halves, giving words 0 to 3; 0x31 joins the high halves, giving words
    // 4 to 7.
    out[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    out[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    out[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    out[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    out[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    out[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    out[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    out[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// A 64-byte block is sixteen words but a register holds eight, so the first 32 bytes of each input
// fill m[0] to m[7] and the rest m[8] to m[15].
VORNIC_AVX2 void load_message(const uint8_t* const* inputs, size_t offset, __m256i* m) {
    __m256i rows[8];
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i < 8; ++i) {
            // Fetches four blocks ahead, once per block. Near the end of an input the address lies
            // past it, which a prefetch hint tolerates without faulting.
            if (half == 0) _mm_prefetch(reinterpret_cast<const char*>(inputs[i] + offset + 256), _MM_HINT_T0);
            rows[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inputs[i] + offset + 32 * half));
        }
        transpose8(rows, m + 8 * half);
    }
}

// Reads exactly eight inputs of blocks * block_len bytes and writes 32 bytes for each to out, in
// input order.
__attribute__((target("avx2"))) void hash8(const uint8_t* const* inputs, size_t blocks, const uint32_t key[8],
                                           uint64_t counter, bool increment_counter, uint8_t flags, uint8_t flags_start,
                                           uint8_t flags_end, uint8_t* out) {
    alignas(32) uint32_t counter_lo[8];
    alignas(32) uint32_t counter_hi[8];
    for (int i = 0; i < 8; ++i) {
        // The sum is made in 64 bits before splitting so that a carry reaches the high word: from
        // counter 0xFFFFFFFF, lane 1 gets low 0 and high 1.
        const uint64_t c = counter + (increment_counter ? uint64_t(i) : 0);
        counter_lo[i] = uint32_t(c);
        counter_hi[i] = uint32_t(c >> 32);
    }
    const __m256i lo = _mm256_load_si256(reinterpret_cast<const __m256i*>(counter_lo));
    const __m256i hi = _mm256_load_si256(reinterpret_cast<const __m256i*>(counter_hi));
    __m256i h[8];
    for (int w = 0; w < 8; ++w)
        h[w] = _mm256_set1_epi32(int(key[w]));
    for (size_t b = 0; b < blocks; ++b) {
        uint8_t block_flags = flags;
        // With a single block, both the start and the end flags apply to it.
        if (b == 0) block_flags |= flags_start;
        if (b + 1 == blocks) block_flags |= flags_end;
        __m256i m[16];
        load_message(inputs, b * block_len, m);
        // The state is rebuilt for each block from the chaining values so far. The length word is
        // the full block_len, so an input with a short last block does not fit here.
        __m256i v[16] = {h[0],
                         h[1],
                         h[2],
                         h[3],
                         h[4],
                         h[5],
                         h[6],
                         h[7],
                         _mm256_set1_epi32(int(iv[0])),
                         _mm256_set1_epi32(int(iv[1])),
                         _mm256_set1_epi32(int(iv[2])),
                         _mm256_set1_epi32(int(iv[3])),
                         lo,
                         hi,
                         _mm256_set1_epi32(int(block_len)),
                         _mm256_set1_epi32(block_flags)};
        round<0>(v, m);
        round<1>(v, m);
        round<2>(v, m);
        round<3>(v, m);
        round<4>(v, m);
        round<5>(v, m);
        round<6>(v, m);
        // The result feeds the next block, so blocks of one input must run in order.
        for (int w = 0; w < 8; ++w)
            h[w] = xor_(v[w], v[w + 8]);
    }
    // h[w] holds word w of all eight inputs; transposing gathers the eight words of input i in
    // rows[i].
    __m256i rows[8];
    transpose8(h, rows);
    for (int i = 0; i < 8; ++i)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * i), rows[i]);
}

}  // namespace

void hash_many_avx2(const uint8_t* const* inputs, size_t count, size_t blocks, const uint32_t key[8], uint64_t counter,
                    bool increment_counter, uint8_t flags, uint8_t flags_start, uint8_t flags_end, uint8_t* out) {
    // With count 19, two passes take sixteen inputs and the last three go to hash_many_sse41,
    // which is also called when none are left.
    while (count >= 8) {
        hash8(inputs, blocks, key, counter, increment_counter, flags, flags_start, flags_end, out);
        inputs += 8;
        count -= 8;
        out += 8 * 32;
        // Keeps numbering continuous across groups: starting from 5, the ninth input gets 13.
        // Without increment_counter all inputs share one value.
        if (increment_counter) counter += 8;
    }
    hash_many_sse41(inputs, count, blocks, key, counter, increment_counter, flags, flags_start, flags_end, out);
}

}  // namespace vornic::blake3_detail

#endif
