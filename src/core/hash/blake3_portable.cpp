#include "hash/blake3_impl.hpp"
#include "hash/blake3_lanes.hpp"

namespace vornic::blake3_detail {

void compress_in_place(uint32_t cv[8], const uint8_t block[64], uint8_t len, uint64_t counter, uint8_t flags) {
    // The lane kernel's rounds with a single lane.
    lanes::Words<1> m;
    for (int i = 0; i < 16; ++i)
        m.w[i][0] = load32(block + 4 * i);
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
    lanes::round<1, 0>(v, m, 0);
    lanes::round<1, 1>(v, m, 0);
    lanes::round<1, 2>(v, m, 0);
    lanes::round<1, 3>(v, m, 0);
    lanes::round<1, 4>(v, m, 0);
    lanes::round<1, 5>(v, m, 0);
    lanes::round<1, 6>(v, m, 0);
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
