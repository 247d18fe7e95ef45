#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>

namespace vornic {

// Every screenshot allocates frame-sized buffers, and the first write to fresh memory costs a page
// fault per page: on a virtual machine ~30 ms for one 1920×1080 frame, against ~2 ms to write the same
// bytes into memory that was written before. These keep the last large buffer that was let go, for the
// next one of the same size (the same monitor, as a rule). What a kept buffer holds is stale: whoever
// takes it overwrites all of it. Smaller buffers are not worth keeping.
inline constexpr size_t kSpareMinBytes = size_t(1) << 20;

// One spare container, given back whole: a screenshot's pixels when its frame is freed.
template <typename Buffer>
class SpareBuffer {
public:
    // The kept buffer if it has exactly `size` elements, else an empty one.
    Buffer take(size_t size) {
        std::lock_guard lock(mutex_);
        if (kept_.size() != size) return Buffer{};
        return std::exchange(kept_, Buffer{});
    }

    // Frees the kept buffer.
    void clear() {
        Buffer dropped;
        std::lock_guard lock(mutex_);
        dropped = std::exchange(kept_, Buffer{});
    }

    // Keeps a large buffer in place of the one kept before.
    void give(Buffer&& buffer) {
        if (buffer.size() * sizeof(typename Buffer::value_type) < kSpareMinBytes) return;
        Buffer replaced;
        std::lock_guard lock(mutex_);
        replaced = std::exchange(kept_, std::move(buffer));
        // `replaced` is freed after the lock is released: it was declared first.
    }

private:
    std::mutex mutex_;
    Buffer kept_;
};

// One spare block of raw memory, for an allocator whose containers give their memory back when they
// free it (a frame's BMP body, freed on whatever thread the web engine lets go of it).
class SpareBlock {
public:
    SpareBlock() = default;
    SpareBlock(const SpareBlock&) = delete;
    SpareBlock& operator=(const SpareBlock&) = delete;
    ~SpareBlock() {
        if (block_) std::allocator<std::byte>{}.deallocate(block_, bytes_);
    }

    // The kept block if it has exactly `bytes` bytes, else null.
    std::byte* take(size_t bytes) {
        std::lock_guard lock(mutex_);
        if (!block_ || bytes_ != bytes) return nullptr;
        bytes_ = 0;
        return std::exchange(block_, nullptr);
    }

    // Frees the kept block.
    void clear() {
        std::byte* dropped = nullptr;
        size_t dropped_bytes = 0;
        {
            std::lock_guard lock(mutex_);
            dropped = std::exchange(block_, nullptr);
            dropped_bytes = std::exchange(bytes_, 0);
        }
        if (dropped) std::allocator<std::byte>{}.deallocate(dropped, dropped_bytes);
    }

    // Keeps a large block (allocated as bytes by std::allocator) in place of the one kept before, which
    // is freed; false for a block too small to keep, which the caller frees.
    bool give(std::byte* block, size_t bytes) {
        if (bytes < kSpareMinBytes) return false;
        std::byte* replaced = nullptr;
        size_t replaced_bytes = 0;
        {
            std::lock_guard lock(mutex_);
            replaced = std::exchange(block_, block);
            replaced_bytes = std::exchange(bytes_, bytes);
        }
        if (replaced) std::allocator<std::byte>{}.deallocate(replaced, replaced_bytes);
        return true;
    }

private:
    std::mutex mutex_;
    std::byte* block_ = nullptr;
    size_t bytes_ = 0;
};

}  // namespace vornic
