/*
 * recognized() tells an id at once or, within gap_ms_ of the last telling, holds it; drained()
 * tells the held one whatever the gap.
 */
#include "history/recognition_news.hpp"

#include <utility>

namespace vornic {

RecognitionNews::RecognitionNews(Clock& clock, int64_t gap_ms, std::function<void(int64_t id)> tell)
    : clock_(clock), gap_ms_(gap_ms), tell_(std::move(tell)) {}

void RecognitionNews::recognized(int64_t id) {
    const int64_t now = clock_.mono_ms();
    if (last_told_ms_ && now - *last_told_ms_ < gap_ms_) {
        // Replaces an id held earlier: of several within one gap only the newest is told.
        held_ = id;
        return;
    }
    held_.reset();
    last_told_ms_ = now;
    tell_(id);
}

void RecognitionNews::drained() {
    if (!held_) return;
    const int64_t id = *held_;
    held_.reset();
    last_told_ms_ = clock_.mono_ms();
    tell_(id);
}

}  // namespace vornic
