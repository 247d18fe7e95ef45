#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "ports/clock.hpp"

namespace vornic {

// Tells the pages of the words read from image clips, at most once per gap while a queue of them is
// read. Each change of the history makes every popup page, the one on the screen and the one kept
// ready for the next opening, load its list again: once per image of a queue, that work landed in the
// middle of openings. The first image after a quiet gap is told at once; later ones wait for the gap
// to pass or for the queue to be worked off. Called from one thread at a time (the worker's).
class RecognitionNews {
public:
    RecognitionNews(Clock& clock, int64_t gap_ms, std::function<void(int64_t id)> tell);

    // The words of clip id were stored.
    void recognized(int64_t id);
    // Nothing more waits to be read: what was held back is told now.
    void drained();

private:
    Clock& clock_;
    int64_t gap_ms_;
    std::function<void(int64_t)> tell_;
    std::optional<int64_t> last_told_ms_;
    std::optional<int64_t> held_;
};

}  // namespace vornic
