/*
 * Ties the open clipboard, locked blocks and unsent blocks to objects whose destructors undo only
 * what succeeded. To write, copy_of fills a block and hand_to_clipboard passes it on while the
 * clipboard is open.
 */
#include "win_clipboard_access.hpp"

#include <cstring>

namespace vornic {

OpenClipboardScope::OpenClipboardScope(Sleeper& sleeper, const ClipboardOpenPolicy& policy) {
    for (int attempt = 1; attempt <= policy.attempts; ++attempt) {
        if (OpenClipboard(nullptr)) {
            open_ = true;
            return;
        }
        // While the clipboard stays held, 6 attempts at 5 ms cost five sleeps (25 ms); the privacy
        // policy also sleeps after its third failure, 60 ms in all.
        if (attempt < policy.attempts || policy.sleep_after_last) sleeper.sleep_ms(policy.delay_ms);
    }
}

OpenClipboardScope::~OpenClipboardScope() {
    if (open_) CloseClipboard();
}

LockedGlobal::LockedGlobal(HANDLE handle) : handle_(static_cast<HGLOBAL>(handle)) {
    if (!handle_) return;
    data_ = static_cast<const uint8_t*>(GlobalLock(handle_));
    // GlobalSize can report more than was requested, so bytes() may include padding after the
    // data.
    if (data_) size_ = GlobalSize(handle_);
}

LockedGlobal::~LockedGlobal() {
    if (data_) GlobalUnlock(handle_);
}

std::expected<ClipboardBlock, ClipboardBlock::Error> ClipboardBlock::copy_of(std::span<const uint8_t> bytes,
                                                                             size_t extra_zero_bytes) {
    const size_t size = bytes.size() + extra_zero_bytes;
    // A movable block of zero bytes would be created discarded and could not be locked, so at
    // least one byte is requested.
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size == 0 ? 1 : size);
    if (!handle) return std::unexpected(Error::Alloc);
    // Owns the handle from here on, so the early return after a failed lock frees it.
    ClipboardBlock block(handle);
    void* data = GlobalLock(handle);
    if (!data) return std::unexpected(Error::Lock);
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(handle);
    return block;
}

ClipboardBlock::~ClipboardBlock() {
    if (handle_) GlobalFree(handle_);
}

bool ClipboardBlock::hand_to_clipboard(UINT format) {
    if (!SetClipboardData(format, handle_)) return false;
    handle_ = nullptr;
    return true;
}

}  // namespace vornic
