#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vornic {

namespace blake3_detail {
struct HashMany;
}

using Hash32 = std::array<uint8_t, 32>;

// BLAKE3, unkeyed, 32-byte output. Incremental: update any number of times, then finalize.
class Blake3 {
public:
    Blake3();
    // Hashes whole chunks with the given implementation (from blake3_detail::supported_hash_many(), which
    // outlives every hasher) instead of the one this processor picks; the tests and benchmarks compare them.
    explicit Blake3(const blake3_detail::HashMany& impl);
    void update(std::span<const uint8_t> data);
    void update(std::string_view data) {
        update(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    }
    Hash32 finalize() const;

private:
    // The chunk being filled: its chaining value and the bytes of its last, not yet compressed block.
    // The last block is kept back even when full, since it may turn out to end the chunk or the input.
    struct ChunkState {
        std::array<uint32_t, 8> cv;
        uint64_t chunk_counter = 0;
        std::array<uint8_t, 64> block{};
        uint8_t block_len = 0;
        uint8_t blocks_compressed = 0;
        size_t len() const { return size_t(blocks_compressed) * 64 + block_len; }
    };
    void chunk_update(std::span<const uint8_t> data);
    // Hashes 2^level whole chunks starting at the current chunk counter and pushes their subtree.
    void add_subtree(std::span<const uint8_t> chunks, unsigned level);
    // Pushes the chaining value of a complete subtree of 2^level chunks, merging it with the subtrees of
    // the same size on the stack; total_chunks counts the chunks hashed including this subtree.
    void add_chunk_cv(std::array<uint32_t, 8> cv, unsigned level, uint64_t total_chunks);

    const blake3_detail::HashMany* impl_;
    ChunkState chunk_;
    // One chaining value per set bit of the count of finished chunks, the largest subtree at the bottom.
    std::array<std::array<uint32_t, 8>, 54> cv_stack_{};
    uint8_t cv_stack_len_ = 0;
};

Hash32 blake3(std::span<const uint8_t> data);
std::string to_hex(const Hash32& hash);

}  // namespace vornic
