#include <gtest/gtest.h>

#include <vector>

#include "fakes/fake_clock.hpp"
#include "history/recognition_news.hpp"

namespace vornic {
namespace {

// A queue's images are told at most once per gap, the last of them when the queue is worked off; an
// image after a quiet gap is told at once, and nothing is told twice.
TEST(RecognitionNews, AQueueIsToldOncePerGapAndItsLastWhenDrained) {
    testing::FakeClock clock;
    std::vector<int64_t> told;
    RecognitionNews news(clock, 2000, [&](int64_t id) { told.push_back(id); });

    news.recognized(1);  // the first: at once
    clock.advance(500);
    news.recognized(2);
    clock.advance(500);
    news.recognized(3);
    EXPECT_EQ(told, (std::vector<int64_t>{1}));
    clock.advance(1000);
    news.recognized(4);  // the gap has passed
    EXPECT_EQ(told, (std::vector<int64_t>{1, 4}));
    clock.advance(100);
    news.recognized(5);
    news.drained();
    EXPECT_EQ(told, (std::vector<int64_t>{1, 4, 5}));
    news.drained();  // nothing held
    EXPECT_EQ(told, (std::vector<int64_t>{1, 4, 5}));

    clock.advance(2000);
    news.recognized(6);  // one image after a quiet gap: at once
    EXPECT_EQ(told, (std::vector<int64_t>{1, 4, 5, 6}));
}

}  // namespace
}  // namespace vornic
