#pragma once

#include <mutex>
#include <optional>

#include "ports/input.hpp"

namespace vornic {

// The window the user was working in when the popup opened, where a chosen clip is pasted. It keeps
// its own lock, held only inside each call: a caller works with a copy, never under the lock.
class PasteTarget {
public:
    void set(std::optional<WindowHandle> window) {
        std::lock_guard lock(mutex_);
        window_ = window;
    }
    std::optional<WindowHandle> get() const {
        std::lock_guard lock(mutex_);
        return window_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<WindowHandle> window_;
};

}  // namespace vornic
