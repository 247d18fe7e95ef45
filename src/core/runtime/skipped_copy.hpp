#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace vornic {

// A copy left out of the history because it was larger than its limit.
struct SkippedCopy {
    enum class Kind { Text, Image, Files };
    Kind kind = Kind::Text;
    uint64_t size = 0;   // bytes: the text, the stored file list, or the decoded pixels
    uint64_t limit = 0;  // the limit in force, in bytes
    int64_t at_ms = 0;   // wall-clock time of the skip
    friend bool operator==(const SkippedCopy&, const SkippedCopy&) = default;
};

// The newest skipped copy until the user has been told of it: each skip replaces the one before, and
// taking it clears it, so it is told once. Its own lock, held only inside each call.
class SkippedCopyNotice {
public:
    void record(const SkippedCopy& copy) {
        std::lock_guard lock(mutex_);
        last_ = copy;
    }
    std::optional<SkippedCopy> take() {
        std::lock_guard lock(mutex_);
        auto copy = last_;
        last_.reset();
        return copy;
    }

private:
    std::mutex mutex_;
    std::optional<SkippedCopy> last_;
};

}  // namespace vornic
