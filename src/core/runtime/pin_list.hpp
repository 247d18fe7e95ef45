#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "ports/pins.hpp"

namespace vornic {

// One pin on the screen: the clip it shows and where it is.
struct PinnedClip {
    int64_t pin = 0;
    int64_t clip = 0;
    PinPlace place;
    friend bool operator==(const PinnedClip&, const PinnedClip&) = default;
};

// The pins on the screen, in the order they were opened, behind a lock of their own taken only inside
// its calls.
class PinList {
public:
    // Adds a pin of the clip and gives its new id.
    int64_t add(int64_t clip, PinPlace place) {
        std::lock_guard lock(mutex_);
        const int64_t id = next_++;
        pins_[id] = PinnedClip{id, clip, place};
        return id;
    }
    std::optional<PinnedClip> get(int64_t pin) const {
        std::lock_guard lock(mutex_);
        auto it = pins_.find(pin);
        if (it == pins_.end()) return std::nullopt;
        return it->second;
    }
    // False when there is no such pin.
    bool move(int64_t pin, PinPlace place) {
        std::lock_guard lock(mutex_);
        auto it = pins_.find(pin);
        if (it == pins_.end()) return false;
        it->second.place = place;
        return true;
    }
    bool remove(int64_t pin) {
        std::lock_guard lock(mutex_);
        return pins_.erase(pin) > 0;
    }
    std::vector<PinnedClip> all() const {
        std::lock_guard lock(mutex_);
        std::vector<PinnedClip> out;
        for (const auto& [id, p] : pins_)
            out.push_back(p);
        return out;
    }

    // Runs write with the list as it is now, one writer at a time: of two changes kept at once, the list
    // written last is the newer one, and no two writes of its file interleave.
    template <typename Write>
    void keep(Write write) {
        std::lock_guard writing(write_mutex_);
        write(all());
    }

private:
    std::mutex write_mutex_;
    mutable std::mutex mutex_;
    std::map<int64_t, PinnedClip> pins_;
    int64_t next_ = 1;
};

}  // namespace vornic
