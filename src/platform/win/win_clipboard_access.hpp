#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "ports/clock.hpp"

namespace vornic {

// How hard an open tries while another program holds the clipboard.
struct ClipboardOpenPolicy {
    int attempts;
    int64_t delay_ms;
    bool sleep_after_last;  // also sleep after the final failed attempt
};

// Reads and writes: 6 attempts, 5 ms apart.
inline constexpr ClipboardOpenPolicy kClipboardOpenPolicy{6, 5, false};
// The watcher's read of the privacy marker: 3 attempts, each failure followed by 20 ms.
inline constexpr ClipboardOpenPolicy kPrivacyOpenPolicy{3, 20, true};

// The clipboard opened with no owner window, closed again when this goes away.
class OpenClipboardScope {
public:
    OpenClipboardScope(Sleeper& sleeper, const ClipboardOpenPolicy& policy);
    ~OpenClipboardScope();
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;

    // False when every attempt found the clipboard held by someone else.
    bool is_open() const { return open_; }

private:
    bool open_ = false;
};

// The bytes of a global memory block, locked while this lives. Empty when the handle is null or the
// block cannot be locked.
class LockedGlobal {
public:
    explicit LockedGlobal(HANDLE handle);
    ~LockedGlobal();
    LockedGlobal(const LockedGlobal&) = delete;
    LockedGlobal& operator=(const LockedGlobal&) = delete;

    bool is_locked() const { return data_ != nullptr; }
    std::span<const uint8_t> bytes() const { return {data_, size_}; }

private:
    HGLOBAL handle_ = nullptr;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// A movable, zero-filled global memory block holding a copy of some bytes: what SetClipboardData takes.
// It is freed when this goes away unless the clipboard has taken it.
class ClipboardBlock {
public:
    enum class Error { Alloc, Lock };

    // The bytes followed by extra_zero_bytes zeros.
    static std::expected<ClipboardBlock, Error> copy_of(std::span<const uint8_t> bytes, size_t extra_zero_bytes = 0);

    ClipboardBlock(ClipboardBlock&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    ClipboardBlock& operator=(ClipboardBlock&&) = delete;
    ClipboardBlock(const ClipboardBlock&) = delete;
    ~ClipboardBlock();

    // SetClipboardData with this block. On success the system owns the block; on failure it stays
    // here (and is freed with this) and GetLastError tells why.
    bool hand_to_clipboard(UINT format);

private:
    explicit ClipboardBlock(HGLOBAL handle) : handle_(handle) {}
    HGLOBAL handle_ = nullptr;
};

}  // namespace vornic
