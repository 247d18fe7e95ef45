#include <bit>

#include "util/blake3_impl.hpp"
#include "util/blake3_lanes.hpp"

namespace vornic::blake3_detail {

namespace {

// The quarter-round is the multi-lane kernel's own; here it runs on one state.
using lanes::g;

// One round per instantiation, so every message word index is a constant.
template <int R>
inline void round(uint32_t* v, const uint32_t* m) {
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

}  // namespace

void compress_in_place(uint32_t cv[8], const uint8_t block[64], uint8_t len, uint64_t counter, uint8_t flags) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = load32(block + 4 * i);
    uint32_t v[16] = {cv[0],
                      cv[1],
                      cv[2],
                      cv[3],
                      cv[4],
                      cv[5],
                      cv[6],
                      cv[7],
                      iv[0],
                      iv[1],
                      iv[2],
                      iv[3],
                      uint32_t(counter),
                      uint32_t(counter >> 32),
                      len,
                      flags};
    round<0>(v, m);
    round<1>(v, m);
    round<2>(v, m);
    round<3>(v, m);
    round<4>(v, m);
    round<5>(v, m);
    round<6>(v, m);
    for (int i = 0; i < 8; ++i)
        cv[i] = v[i] ^ v[i + 8];
}

// Four lanes measured fastest for the baseline instruction set of x86-64 (SSE2): eight need twice the
// sixteen vector registers it has, and one lane is plain scalar code.
void hash_many_portable(const uint8_t* const* inputs, size_t count, size_t blocks, const uint32_t key[8],
                        uint64_t counter, bool increment_counter, uint8_t flags, uint8_t flags_start, uint8_t flags_end,
                        uint8_t* out) {
    lanes::hash_many<portable_lanes>(inputs, count, blocks, key, counter, increment_counter, flags, flags_start,
                                     flags_end, out);
}

}  // namespace vornic::blake3_detail
