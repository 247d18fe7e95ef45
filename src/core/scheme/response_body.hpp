#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "image/spare_memory.hpp"

namespace vornic {

// The allocator of response bodies. Its value-less construction leaves the element uninitialised: a
// frame body is written completely by its encoder, and zero-filling 33 MB first would be a second pass
// over it. One made with a spare block takes its memory from there when the size fits and gives it back
// when the body is freed, so the next frame of the same size is written into memory already touched.
template <typename T>
struct BodyAllocator {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    BodyAllocator() = default;
    explicit BodyAllocator(std::shared_ptr<SpareBlock> spare) noexcept : spare(std::move(spare)) {}
    template <typename U>
    BodyAllocator(const BodyAllocator<U>& other) noexcept : spare(other.spare) {}

    T* allocate(size_t n) {
        if (spare)
            if (std::byte* kept = spare->take(n * sizeof(T))) return reinterpret_cast<T*>(kept);
        return reinterpret_cast<T*>(std::allocator<std::byte>{}.allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        auto* block = reinterpret_cast<std::byte*>(p);
        if (spare && spare->give(block, n * sizeof(T))) return;
        std::allocator<std::byte>{}.deallocate(block, n * sizeof(T));
    }

    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    // Memory is plain either way, so any allocator frees what another one allocated.
    template <typename U>
    friend bool operator==(const BodyAllocator&, const BodyAllocator<U>&) noexcept {
        return true;
    }

    std::shared_ptr<SpareBlock> spare;
};

// The bytes of a response on the vornic scheme.
using ResponseBody = std::vector<uint8_t, BodyAllocator<uint8_t>>;

}  // namespace vornic
