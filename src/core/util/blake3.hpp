/*
 * Declares the BLAKE3 hasher and its one-call form. Input gathers in 64-byte blocks inside the
 * current chunk, while chaining values of finished subtrees wait on a stack until they can be
 * merged.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vornic {

using Hash32 = std::array<uint8_t, 32>;

// BLAKE3, unkeyed, 32-byte output. Incremental: update any number of times, then finalize.
class Blake3 {
public:
    Blake3();
    void update(std::span<const uint8_t> data);
    void update(std::string_view data) {
        update(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    }
    // Const, so it leaves the hasher's state as it was.
    Hash32 finalize() const;

private:
    struct ChunkState {
        std::array<uint32_t, 8> cv;
        uint64_t chunk_counter = 0;
        std::array<uint8_t, 64> block{};
        uint8_t block_len = 0;
        uint8_t blocks_compressed = 0;
    };
    void add_chunk_cv(std::array<uint32_t, 8> cv, uint64_t total_chunks);

    ChunkState chunk_;
    // A chunk is 2^10 bytes, so 2^64 bytes of input make 2^54 chunks and 54 levels are enough.
    std::array<std::array<uint32_t, 8>, 54> cv_stack_{};
    uint8_t cv_stack_len_ = 0;
};

Hash32 blake3(std::span<const uint8_t> data);
std::string to_hex(const Hash32& hash);

}  // namespace vornic
