#include "hash/blake3.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "hash/blake3_impl.hpp"

namespace vornic {

using namespace blake3_detail;

namespace {

using Cv = std::array<uint32_t, 8>;

// Whole chunks are hashed in subtrees of at most this many chunks; larger trees are merged on the stack.
constexpr unsigned max_subtree_level = 8;
constexpr size_t max_subtree_chunks = size_t(1) << max_subtree_level;

// What the last compression of a node needs; compressed with or without the ROOT flag at the end.
struct Output {
    Cv cv;
    std::array<uint8_t, 64> block;
    uint64_t counter;
    uint8_t len;
    uint8_t flags;

    Cv chaining_value() const {
        Cv out = cv;
        compress_in_place(out.data(), block.data(), len, counter, flags);
        return out;
    }
    Hash32 root_hash() const {
        Cv out = cv;
        compress_in_place(out.data(), block.data(), len, 0, flags | root);
        Hash32 hash;
        for (size_t i = 0; i < 8; ++i)
            store32(hash.data() + 4 * i, out[i]);
        return hash;
    }
};

Output parent_output(const Cv& left, const Cv& right) {
    Output out{iv, {}, 0, uint8_t(block_len), parent};
    for (size_t i = 0; i < 8; ++i) {
        store32(out.block.data() + 4 * i, left[i]);
        store32(out.block.data() + 32 + 4 * i, right[i]);
    }
    return out;
}

Cv load_cv(const uint8_t* bytes) {
    Cv cv;
    for (size_t i = 0; i < 8; ++i)
        cv[i] = load32(bytes + 4 * i);
    return cv;
}

}  // namespace

Blake3::Blake3() : Blake3(best_hash_many()) {}

Blake3::Blake3(const HashMany& impl) : impl_(&impl) { chunk_.cv = iv; }

void Blake3::chunk_update(std::span<const uint8_t> data) {
    while (!data.empty()) {
        if (chunk_.block_len == block_len) {
            const uint8_t flags = chunk_.blocks_compressed == 0 ? chunk_start : 0;
            compress_in_place(chunk_.cv.data(), chunk_.block.data(), uint8_t(block_len), chunk_.chunk_counter, flags);
            ++chunk_.blocks_compressed;
            chunk_.block_len = 0;
        }
        const size_t take = std::min(data.size(), block_len - chunk_.block_len);
        std::memcpy(chunk_.block.data() + chunk_.block_len, data.data(), take);
        chunk_.block_len = uint8_t(chunk_.block_len + take);
        data = data.subspan(take);
    }
}

void Blake3::add_chunk_cv(Cv cv, unsigned level, uint64_t total_chunks) {
    // Each trailing zero bit of the total above this subtree's size completes a subtree twice as large.
    for (uint64_t t = total_chunks >> level; (t & 1) == 0; t >>= 1)
        cv = parent_output(cv_stack_[--cv_stack_len_], cv).chaining_value();
    cv_stack_[cv_stack_len_++] = cv;
}

void Blake3::add_subtree(std::span<const uint8_t> chunks, unsigned level) {
    const HashMany& hm = *impl_;
    const size_t count = size_t(1) << level;
    const uint64_t counter = chunk_.chunk_counter;
    std::array<const uint8_t*, max_subtree_chunks> inputs;
    std::array<uint8_t, max_subtree_chunks * 32> cvs_a;
    std::array<uint8_t, max_subtree_chunks * 32> cvs_b;
    for (size_t i = 0; i < count; ++i)
        inputs[i] = chunks.data() + i * chunk_len;
    for (size_t i = 0; i < count; i += hm.degree) {
        const size_t n = std::min(hm.degree, count - i);
        hm.fn(inputs.data() + i, n, chunk_len / block_len, iv.data(), counter + i, true, 0, chunk_start, chunk_end,
              cvs_a.data() + 32 * i);
    }
    // Parents of one level at a time: each parent's block is two neighbouring chaining values.
    uint8_t* cur = cvs_a.data();
    uint8_t* next = cvs_b.data();
    for (size_t n_cvs = count; n_cvs > 1; n_cvs /= 2) {
        const size_t parents = n_cvs / 2;
        for (size_t i = 0; i < parents; ++i)
            inputs[i] = cur + 64 * i;
        for (size_t i = 0; i < parents; i += hm.degree) {
            const size_t n = std::min(hm.degree, parents - i);
            hm.fn(inputs.data() + i, n, 1, iv.data(), 0, false, parent, 0, 0, next + 32 * i);
        }
        std::swap(cur, next);
    }
    chunk_.chunk_counter = counter + count;
    add_chunk_cv(load_cv(cur), level, chunk_.chunk_counter);
}

void Blake3::update(std::span<const uint8_t> data) {
    while (!data.empty()) {
        if (chunk_.len() == chunk_len) {
            // More input follows, so the full chunk is neither the last one nor the root.
            const Output out{chunk_.cv, chunk_.block, chunk_.chunk_counter, chunk_.block_len,
                             uint8_t(chunk_end | (chunk_.blocks_compressed == 0 ? chunk_start : 0))};
            const uint64_t total = chunk_.chunk_counter + 1;
            add_chunk_cv(out.chaining_value(), 0, total);
            chunk_ = ChunkState{};
            chunk_.cv = iv;
            chunk_.chunk_counter = total;
        }
        if (chunk_.len() == 0 && data.size() > chunk_len) {
            // Whole chunks go through the wide path; at least one byte stays behind for the chunk state so
            // the node that may become the root is never finished early.
            const uint64_t whole = std::min<uint64_t>((data.size() - 1) / chunk_len, max_subtree_chunks);
            unsigned level = unsigned(std::bit_width(whole) - 1);
            // A subtree starts at a multiple of its size.
            while (level > 0 && (chunk_.chunk_counter & ((uint64_t(1) << level) - 1)) != 0)
                --level;
            const size_t bytes = chunk_len << level;
            add_subtree(data.first(bytes), level);
            data = data.subspan(bytes);
            continue;
        }
        const size_t take = std::min(data.size(), chunk_len - chunk_.len());
        chunk_update(data.first(take));
        data = data.subspan(take);
    }
}

Hash32 Blake3::finalize() const {
    std::array<uint8_t, 64> block{};
    std::memcpy(block.data(), chunk_.block.data(), chunk_.block_len);
    Output out{chunk_.cv, block, chunk_.chunk_counter, chunk_.block_len,
               uint8_t(chunk_end | (chunk_.blocks_compressed == 0 ? chunk_start : 0))};
    for (size_t i = cv_stack_len_; i > 0; --i)
        out = parent_output(cv_stack_[i - 1], out.chaining_value());
    return out.root_hash();
}

Hash32 blake3(std::span<const uint8_t> data) { return blake3(data, best_hash_many()); }

Hash32 blake3_detail::blake3(std::span<const uint8_t> data, const HashMany& impl) {
    Blake3 hasher(impl);
    hasher.update(data);
    return hasher.finalize();
}

std::string to_hex(const Hash32& hash) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(hash.size() * 2, '0');
    for (size_t i = 0; i < hash.size(); ++i) {
        text[2 * i] = digits[hash[i] >> 4];
        text[2 * i + 1] = digits[hash[i] & 0xf];
    }
    return text;
}

}  // namespace vornic
