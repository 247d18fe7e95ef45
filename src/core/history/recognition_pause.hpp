#pragma once

#include <atomic>
#include <cstdint>

#include "ports/clock.hpp"

namespace vornic {

// Holds text recognition back for a moment while a window opens. The engine reads an image for half a
// second or more on one processor, and on a machine of two that slowed the overlay's opening beside a
// queue of screenshots even at the worker's low priority (the two share the processors' caches and
// memory). The engine stops at its next pause point (between lines) until the hold is over.
class RecognitionPause {
public:
    RecognitionPause(Clock& clock, Sleeper& sleeper);

    // Any thread: no recognition goes on for ms from now (or until an earlier, longer hold ends).
    void hold_for(int64_t ms);
    // The recognising thread, at a pause point: returns once no hold is in force.
    void wait();

private:
    Clock& clock_;
    Sleeper& sleeper_;
    std::atomic<int64_t> until_ms_{0};
};

}  // namespace vornic
