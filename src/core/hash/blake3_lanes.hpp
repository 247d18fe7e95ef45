#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "hash/blake3_impl.hpp"

// The portable way to hash many inputs at once: L inputs are compressed side by side, every state and
// message word held as an array of L lanes, so each step is a short loop over the lanes that the compiler
// turns into vector instructions of whatever instruction set the including function is compiled for.
// Everything is forced inline so that a caller with a wider target attribute gets its own wide copy.
namespace vornic::blake3_detail::lanes {

#define VORNIC_LANES_INLINE [[gnu::always_inline]] inline

template <size_t L>
struct Words {
    uint32_t w[16][L];
};

VORNIC_LANES_INLINE void g(uint32_t* v, int a, int b, int c, int d, uint32_t x, uint32_t y) {
    v[a] = v[a] + v[b] + x;
    v[d] = std::rotr(v[d] ^ v[a], 16);
    v[c] = v[c] + v[d];
    v[b] = std::rotr(v[b] ^ v[c], 12);
    v[a] = v[a] + v[b] + y;
    v[d] = std::rotr(v[d] ^ v[a], 8);
    v[c] = v[c] + v[d];
    v[b] = std::rotr(v[b] ^ v[c], 7);
}

template <size_t L, int R>
VORNIC_LANES_INLINE void round(uint32_t* v, const Words<L>& m, size_t i) {
    constexpr const uint8_t* s = msg_schedule[R];
    g(v, 0, 4, 8, 12, m.w[s[0]][i], m.w[s[1]][i]);
    g(v, 1, 5, 9, 13, m.w[s[2]][i], m.w[s[3]][i]);
    g(v, 2, 6, 10, 14, m.w[s[4]][i], m.w[s[5]][i]);
    g(v, 3, 7, 11, 15, m.w[s[6]][i], m.w[s[7]][i]);
    g(v, 0, 5, 10, 15, m.w[s[8]][i], m.w[s[9]][i]);
    g(v, 1, 6, 11, 12, m.w[s[10]][i], m.w[s[11]][i]);
    g(v, 2, 7, 8, 13, m.w[s[12]][i], m.w[s[13]][i]);
    g(v, 3, 4, 9, 14, m.w[s[14]][i], m.w[s[15]][i]);
}

// Hashes exactly L inputs.
template <size_t L>
VORNIC_LANES_INLINE void hash_group(const uint8_t* const* inputs, size_t blocks, const uint32_t key[8],
                                    uint64_t counter, bool increment_counter, uint8_t flags, uint8_t flags_start,
                                    uint8_t flags_end, uint8_t* out) {
    uint32_t h[8][L];
    uint32_t counter_lo[L];
    uint32_t counter_hi[L];
    for (size_t i = 0; i < L; ++i) {
        const uint64_t c = counter + (increment_counter ? uint64_t(i) : 0);
        counter_lo[i] = uint32_t(c);
        counter_hi[i] = uint32_t(c >> 32);
    }
    for (int w = 0; w < 8; ++w)
        for (size_t i = 0; i < L; ++i)
            h[w][i] = key[w];
    for (size_t b = 0; b < blocks; ++b) {
        uint32_t block_flags = flags;
        if (b == 0) block_flags |= flags_start;
        if (b + 1 == blocks) block_flags |= flags_end;
        // Word w of every input's block goes to lane i of row w; with the lanes innermost the compiler
        // fills a whole row at once (a gather where the instruction set has one).
        Words<L> m;
        for (int w = 0; w < 16; ++w)
            for (size_t i = 0; i < L; ++i)
                m.w[w][i] = load32(inputs[i] + b * block_len + 4 * w);
        // One whole compression per lane: the loop over the lanes is what becomes vector code, the
        // sixteen state words of a lane becoming sixteen vector registers.
        for (size_t i = 0; i < L; ++i) {
            uint32_t v[16] = {h[0][i], h[1][i], h[2][i], h[3][i], h[4][i],       h[5][i],       h[6][i],   h[7][i],
                              iv[0],   iv[1],   iv[2],   iv[3],   counter_lo[i], counter_hi[i], block_len, block_flags};
            round<L, 0>(v, m, i);
            round<L, 1>(v, m, i);
            round<L, 2>(v, m, i);
            round<L, 3>(v, m, i);
            round<L, 4>(v, m, i);
            round<L, 5>(v, m, i);
            round<L, 6>(v, m, i);
            for (int w = 0; w < 8; ++w)
                h[w][i] = v[w] ^ v[w + 8];
        }
    }
    for (size_t i = 0; i < L; ++i)
        for (int w = 0; w < 8; ++w)
            store32(out + 32 * i + 4 * w, h[w][i]);
}

// Groups of L inputs, then what is left in smaller groups, down to one at a time.
template <size_t L>
VORNIC_LANES_INLINE void hash_many(const uint8_t* const* inputs, size_t count, size_t blocks, const uint32_t key[8],
                                   uint64_t counter, bool increment_counter, uint8_t flags, uint8_t flags_start,
                                   uint8_t flags_end, uint8_t* out) {
    for (; count >= L; count -= L) {
        hash_group<L>(inputs, blocks, key, counter, increment_counter, flags, flags_start, flags_end, out);
        inputs += L;
        out += 32 * L;
        if (increment_counter) counter += L;
    }
    // Two lanes are skipped: compilers turn them into half-empty vectors that are slower than scalar code.
    constexpr size_t next = L > 4 ? L / 2 : 1;
    if constexpr (L > 1) {
        if (count > 0)
            hash_many<next>(inputs, count, blocks, key, counter, increment_counter, flags, flags_start, flags_end, out);
    }
}

#undef VORNIC_LANES_INLINE

}  // namespace vornic::blake3_detail::lanes
