// The portable lane code of blake3_lanes.hpp once more, compiled for AVX2 and for AVX-512: the same C++
// source, only the instruction set the compiler may use differs. Built only where the compiler targets x86
// with GNU attributes; the dispatcher uses each when the processor has its instruction set.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

#include "hash/blake3_impl.hpp"
#include "hash/blake3_lanes.hpp"

namespace vornic::blake3_detail {

// One lane per 32-bit slot of a register (measured: twice as many lanes spill and run slower).
__attribute__((target("avx2"))) void hash_many_portable_avx2(const uint8_t* const* inputs, size_t count, size_t blocks,
                                                             const uint32_t key[8], uint64_t counter,
                                                             bool increment_counter, uint8_t flags, uint8_t flags_start,
                                                             uint8_t flags_end, uint8_t* out) {
    lanes::hash_many<portable_avx2_lanes>(inputs, count, blocks, key, counter, increment_counter, flags, flags_start,
                                          flags_end, out);
}

__attribute__((target("avx512f,avx512vl"))) void hash_many_portable_avx512(const uint8_t* const* inputs, size_t count,
                                                                           size_t blocks, const uint32_t key[8],
                                                                           uint64_t counter, bool increment_counter,
                                                                           uint8_t flags, uint8_t flags_start,
                                                                           uint8_t flags_end, uint8_t* out) {
    lanes::hash_many<portable_avx512_lanes>(inputs, count, blocks, key, counter, increment_counter, flags, flags_start,
                                            flags_end, out);
}

}  // namespace vornic::blake3_detail

#endif
