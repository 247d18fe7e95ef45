#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "hash/blake3.hpp"

// Internals of the BLAKE3 hasher shared by the portable and the vector implementations.
namespace vornic::blake3_detail {

inline constexpr size_t block_len = 64;
inline constexpr size_t chunk_len = 1024;

inline constexpr uint8_t chunk_start = 1;
inline constexpr uint8_t chunk_end = 2;
inline constexpr uint8_t parent = 4;
inline constexpr uint8_t root = 8;

inline constexpr std::array<uint32_t, 8> iv = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                               0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

// Which message word feeds each G input in each of the 7 rounds: the identity, then the permutation
// (2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8) applied once more per round.
inline constexpr uint8_t msg_schedule[7][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8},
    {3, 4, 10, 12, 13, 2, 7, 14, 6, 5, 9, 0, 11, 15, 8, 1}, {10, 7, 12, 9, 14, 3, 13, 15, 4, 0, 11, 2, 5, 8, 1, 6},
    {12, 13, 9, 11, 15, 10, 14, 8, 7, 2, 5, 3, 0, 1, 6, 4}, {9, 14, 11, 5, 8, 12, 15, 1, 13, 3, 0, 10, 2, 6, 4, 7},
    {11, 15, 5, 0, 1, 9, 8, 6, 14, 10, 2, 12, 3, 4, 7, 13},
};

inline uint32_t load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void store32(uint8_t* p, uint32_t w) {
    p[0] = uint8_t(w);
    p[1] = uint8_t(w >> 8);
    p[2] = uint8_t(w >> 16);
    p[3] = uint8_t(w >> 24);
}

// One compression: the first 8 words of the output replace cv.
void compress_in_place(uint32_t cv[8], const uint8_t block[64], uint8_t len, uint64_t counter, uint8_t flags);

// Hashes `count` inputs of `blocks` whole blocks each, all starting from `key`, and writes each
// input's 32-byte chaining value to out. Input i uses counter + i when increment_counter is set;
// flags_start and flags_end are added to the first and last block.
using HashManyFn = void (*)(const uint8_t* const* inputs, size_t count, size_t blocks, const uint32_t key[8],
                            uint64_t counter, bool increment_counter, uint8_t flags, uint8_t flags_start,
                            uint8_t flags_end, uint8_t* out);

// Plain C++ that hashes several inputs side by side in lanes the compiler vectorises (blake3_lanes.hpp).
inline constexpr size_t portable_lanes = 4;
void hash_many_portable(const uint8_t* const* inputs, size_t count, size_t blocks, const uint32_t key[8],
                        uint64_t counter, bool increment_counter, uint8_t flags, uint8_t flags_start, uint8_t flags_end,
                        uint8_t* out);
// The same portable source compiled for wider instruction sets, on x86 builds only.
inline constexpr size_t portable_avx2_lanes = 8;
inline constexpr size_t portable_avx512_lanes = 16;
void hash_many_portable_avx2(const uint8_t* const* inputs, size_t count, size_t blocks, const uint32_t key[8],
                             uint64_t counter, bool increment_counter, uint8_t flags, uint8_t flags_start,
                             uint8_t flags_end, uint8_t* out);
void hash_many_portable_avx512(const uint8_t* const* inputs, size_t count, size_t blocks, const uint32_t key[8],
                               uint64_t counter, bool increment_counter, uint8_t flags, uint8_t flags_start,
                               uint8_t flags_end, uint8_t* out);
// The hand-written vector versions exist on x86 builds only and each needs its instruction set at run time.
void hash_many_sse41(const uint8_t* const* inputs, size_t count, size_t blocks, const uint32_t key[8], uint64_t counter,
                     bool increment_counter, uint8_t flags, uint8_t flags_start, uint8_t flags_end, uint8_t* out);
void hash_many_avx2(const uint8_t* const* inputs, size_t count, size_t blocks, const uint32_t key[8], uint64_t counter,
                    bool increment_counter, uint8_t flags, uint8_t flags_start, uint8_t flags_end, uint8_t* out);
void hash_many_avx512(const uint8_t* const* inputs, size_t count, size_t blocks, const uint32_t key[8],
                      uint64_t counter, bool increment_counter, uint8_t flags, uint8_t flags_start, uint8_t flags_end,
                      uint8_t* out);

struct HashMany {
    HashManyFn fn;
    size_t degree;  // inputs the implementation hashes side by side
    const char* name;
};

// Every implementation this processor runs, the portable one first and the fastest last. Made once, so
// the entries live as long as the program.
const std::vector<HashMany>& supported_hash_many();
// The fastest implementation this processor runs.
const HashMany& best_hash_many();

// The whole hash with the given implementation for the whole chunks and their parents.
Hash32 blake3(std::span<const uint8_t> data, const HashMany& impl);

}  // namespace vornic::blake3_detail
