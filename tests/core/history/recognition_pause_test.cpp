#include <gtest/gtest.h>

#include "fakes/fake_clock.hpp"
#include "history/recognition_pause.hpp"

namespace vornic {
namespace {

// A pause point waits out a hold and no more; a shorter hold does not cut a longer one short, and
// without a hold it does not wait at all.
TEST(RecognitionPause, APausePointWaitsUntilTheLongestHoldIsOver) {
    testing::FakeClock clock;
    testing::FakeSleeper sleeper(clock);
    RecognitionPause pause(clock, sleeper);
    const int64_t start = clock.mono_ms();

    pause.wait();
    EXPECT_EQ(clock.mono_ms(), start);

    pause.hold_for(1000);
    clock.advance(200);
    pause.hold_for(100);  // ends before the first: changes nothing
    pause.wait();
    EXPECT_EQ(clock.mono_ms(), start + 1000);

    pause.hold_for(35);
    pause.wait();
    EXPECT_EQ(clock.mono_ms(), start + 1035);
}

}  // namespace
}  // namespace vornic
