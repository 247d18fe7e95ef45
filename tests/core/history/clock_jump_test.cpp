#include <gtest/gtest.h>

#include "fakes/history_fixture.hpp"
#include "history/history_queries.hpp"

namespace vornic {
namespace {

using testing::HistoryFixture;

using ClockJumpTest = HistoryFixture;

constexpr int64_t kDay = 24 * 60 * 60 * 1000;

// The ids of the list as the popup shows it, top first.
std::vector<int64_t> listed_ids(HistoryStore& store) {
    auto page = history_list(store, std::nullopt, 0, 200);
    EXPECT_TRUE(page) << page.error().message();
    std::vector<int64_t> ids;
    for (const auto& item : page.value_or(Json::array()))
        ids.push_back(item.at("id").get<int64_t>());
    return ids;
}

// A history at its limit, then the clock is put a day back (a dead RTC battery, a time sync that
// corrects a wrong zone): the copies made afterwards are kept and shown first, in the order made.
TEST_F(ClockJumpTest, CopiesAfterTheClockWentBackAreKeptOnTop) {
    constexpr uint32_t kLimit = 5;
    std::vector<int64_t> before;
    for (int i = 0; i < static_cast<int>(kLimit); ++i) {
        before.push_back(record_text("before " + std::to_string(i), kLimit).id);
        clock.advance(1000);
    }
    clock.set_wall(clock.now_ms() - kDay);

    std::vector<int64_t> after;
    for (int i = 0; i < 3; ++i) {
        auto r = record_text("after " + std::to_string(i), kLimit);
        EXPECT_TRUE(r.inserted);
        ASSERT_TRUE(get_clip(*store, r.id)) << "copy " << i << " was trimmed by its own insert";
        after.push_back(r.id);
        clock.advance(10);
    }
    // The three new ones on top (newest first), then the two most recent of the old ones.
    EXPECT_EQ(listed_ids(*store), (std::vector<int64_t>{after[2], after[1], after[0], before[4], before[3]}));

    // Copying an old clip again, or choosing it, brings it to the top although the clock is behind.
    EXPECT_FALSE(record_text("before 3", kLimit).inserted);
    EXPECT_EQ(listed_ids(*store).front(), before[3]);
    ASSERT_TRUE(touch_clip(*store, before[4], clock.now_ms()));
    EXPECT_EQ(listed_ids(*store).front(), before[4]);
    // No time stored is earlier than the one before it in the list.
    EXPECT_EQ(scalar("SELECT count(*) FROM clips a JOIN clips b ON a.last_used_at > b.last_used_at AND a.id = " +
                     std::to_string(before[4])),
              4);

    // When the clock comes right again, the order simply goes on.
    clock.set_wall(clock.now_ms() + 2 * kDay);
    auto later = record_text("later", kLimit);
    EXPECT_EQ(listed_ids(*store).front(), later.id);
}

// The newest time may belong to a pinned clip (pinned ones are kept apart in the order), here the only
// clip: a copy made after the clock went back is still later than it.
TEST_F(ClockJumpTest, ANewCopyIsLaterThanANewestPinnedClip) {
    auto pinned = record_text("pinned newest", 2);
    ASSERT_TRUE(history_set_pinned(*store, pinned.id, true));
    clock.set_wall(clock.now_ms() - kDay);

    auto fresh = record_text("after the jump", 2);
    const std::string id = std::to_string(fresh.id);
    EXPECT_GT(scalar("SELECT last_used_at FROM clips WHERE id = " + id),
              scalar("SELECT last_used_at FROM clips WHERE id = " + std::to_string(pinned.id)));
    EXPECT_EQ(listed_ids(*store), (std::vector<int64_t>{pinned.id, fresh.id}));
}

}  // namespace
}  // namespace vornic
