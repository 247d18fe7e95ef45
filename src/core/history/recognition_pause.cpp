/*
 * Keeps one deadline on the monotonic clock, which hold_for() can only move later and wait() polls
 * in short sleeps.
 */
#include "history/recognition_pause.hpp"

#include <algorithm>

namespace vornic {

RecognitionPause::RecognitionPause(Clock& clock, Sleeper& sleeper) : clock_(clock), sleeper_(sleeper) {}

void RecognitionPause::hold_for(int64_t ms) {
    const int64_t until = clock_.mono_ms() + ms;
    int64_t now_until = until_ms_.load();
    // A failed exchange reloads now_until, so a later deadline set by another thread ends the loop
    // and is not shortened.
    while (now_until < until && !until_ms_.compare_exchange_weak(now_until, until)) {
    }
}

void RecognitionPause::wait() {
    constexpr int64_t kStepMs = 10;  // a hold made longer while waiting is seen within this
    for (;;) {
        const int64_t left = until_ms_.load() - clock_.mono_ms();
        if (left <= 0) return;
        sleeper_.sleep_ms(std::min(left, kStepMs));
    }
}

}  // namespace vornic
