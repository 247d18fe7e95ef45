#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "hash/blake3.hpp"

namespace vornic {

// The short-lived note by which the program's own clipboard writes are kept out of the history. It
// keeps its own lock, held only inside each call.
class SelfWriteMark {
public:
    // Notes a write of this content, valid until the deadline; replaces any earlier note.
    void set(int64_t deadline_mono_ms, const Hash32& hash, bool image) {
        std::lock_guard lock(mutex_);
        deadline_mono_ms_ = deadline_mono_ms;
        hash_ = hash;
        image_ = image;
    }

    // True when the content is the noted write; a match clears the note, and so does a note whose
    // deadline has passed. Images match by kind, since their pixels may come back re-encoded.
    bool take(int64_t now_mono_ms, const Hash32& hash, bool image) {
        std::lock_guard lock(mutex_);
        if (!deadline_mono_ms_) return false;
        if (now_mono_ms > *deadline_mono_ms_) {
            clear();
            return false;
        }
        if ((hash_ && *hash_ == hash) || (image && image_)) {
            clear();
            return true;
        }
        return false;
    }

private:
    void clear() {
        deadline_mono_ms_.reset();
        hash_.reset();
        image_ = false;
    }

    std::mutex mutex_;
    std::optional<int64_t> deadline_mono_ms_;  // absent: no note
    std::optional<Hash32> hash_;               // content hash of what the program is writing
    bool image_ = false;                       // the program is writing an image
};

}  // namespace vornic
