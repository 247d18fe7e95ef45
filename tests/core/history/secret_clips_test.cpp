// Texts recorded as secrets: masked in the list, found only by their kind, and removed on time
// without leaving their bytes in the database's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fakes/history_fixture.hpp"
#include "history/clip_hash.hpp"
#include "history/expire_secrets.hpp"
#include "history/history_queries.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using SecretClips = testing::HistoryFixture;

constexpr const char* kToken = "ghp_1a2B3c4D5e6F7g8H9i0JkLmNoPqRsTuVa3f9";

ClipText secret_text(std::optional<int64_t> expires_at = std::nullopt) {
    return ClipText{kToken, std::nullopt,
                    ClipSecret{"github", "token GitHub \u2022\u2022\u2022\u2022a3f9", expires_at}};
}

size_t list_size(HistoryStore& store, const std::optional<std::string>& query) {
    auto list = history_list(store, query, 0, 200);
    EXPECT_TRUE(list);
    return list ? list->size() : 0;
}

bool file_holds(const fs::path& path, const std::string& needle) {
    const auto bytes = testing::read_bytes(path);
    return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

TEST_F(SecretClips, AreListedByTheirKindAndFoundOnlyByIt) {
    const auto secret = record(secret_text());
    record_text("ordinary text mentioning GitHub");
    auto list = history_list(*store, std::nullopt, 0, 200);
    ASSERT_TRUE(list);
    const Json& item = (*list)[1];
    EXPECT_EQ(item["id"], secret.id);
    EXPECT_EQ(item["preview"], "token GitHub \u2022\u2022\u2022\u2022a3f9");
    EXPECT_EQ(item["secretKind"], "github");
    EXPECT_FALSE((*list)[0].contains("secretKind"));
    EXPECT_EQ(list->dump().find("ghp_1a2B"), std::string::npos) << "the text stays out of the list";

    // Searching by any part of the secret finds nothing; its kind's words find it.
    for (const char* query : {"ghp_", "1a2B3c", "a3f9", "\u2022"})
        EXPECT_EQ(list_size(*store, query), 0u) << query;
    EXPECT_EQ(list_size(*store, "token github"), 1u);
    EXPECT_EQ(list_size(*store, "GitHub"), 2u);  // and the ordinary text by its own words
    // The text itself is there for showing it on request and for pasting.
    auto text = history_get_text(*store, secret.id);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, kToken);
}

TEST_F(SecretClips, CopiedAgainTheyAreMaskedAnewAndTheirTimeRestarts) {
    record(secret_text(clock.now_ms() + 60'000));
    clock.advance(30'000);
    const auto again = record(secret_text(clock.now_ms() + 60'000));
    EXPECT_FALSE(again.inserted);
    auto removed = remove_expired_clips(*store, clock.now_ms() + 59'999);
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->empty());
    auto next = next_clip_expiry(*store);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, clock.now_ms() + 60'000);
}

TEST_F(SecretClips, ExpiredOnesLeaveNoBytesInTheDatabaseFiles) {
    const int64_t expiry = clock.now_ms() + 60'000;
    const auto secret = record(secret_text(expiry));
    // Rewritten rows leave old copies behind in free space: pin and unpin it, use it again and again.
    ASSERT_TRUE(history_set_pinned(*store, secret.id, true));
    ASSERT_TRUE(history_set_pinned(*store, secret.id, false));
    for (int i = 0; i < 5; ++i) {
        clock.advance(1000);
        record_text("kept clip " + std::to_string(i));
        ASSERT_TRUE(touch_clip(*store, secret.id, clock.now_ms()));
    }
    const fs::path db = data_dir / "history.db";
    const fs::path wal = data_dir / "history.db-wal";
    ASSERT_TRUE(file_holds(db, kToken) || file_holds(wal, kToken)) << "the scan must see the clip while it is there";

    auto early = remove_expired_clips(*store, expiry - 1);
    ASSERT_TRUE(early);
    EXPECT_TRUE(early->empty());
    EXPECT_EQ(scalar("SELECT count(*) FROM clips WHERE secret_kind IS NOT NULL"), 1);

    auto removed = remove_expired_clips(*store, expiry);
    ASSERT_TRUE(removed);
    ASSERT_EQ(removed->size(), 1u);
    EXPECT_EQ((*removed)[0].id, secret.id);
    EXPECT_EQ((*removed)[0].hash, clip_hash(ClipContent{ClipText{kToken}}));
    EXPECT_EQ(scalar("SELECT count(*) FROM clips"), 5) << "only the expired clip goes";
    // Neither the whole token nor its distinctive middle is anywhere in the files.
    for (const fs::path& f : {db, wal})
        for (const std::string& needle : {std::string(kToken), std::string("4D5e6F7g8H9i0JkL")})
            EXPECT_FALSE(fs::exists(f) && file_holds(f, needle)) << f << " holds " << needle;
    auto next = next_clip_expiry(*store);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, std::nullopt);
}

TEST_F(SecretClips, APinnedOneStaysPastItsTimeAndGoesOnceUnpinned) {
    const int64_t expiry = clock.now_ms() + 60'000;
    const auto secret = record(secret_text(expiry));
    ASSERT_TRUE(history_set_pinned(*store, secret.id, true));
    auto kept = remove_expired_clips(*store, expiry + 3'600'000);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->empty());
    ASSERT_TRUE(history_set_pinned(*store, secret.id, false));
    auto removed = remove_expired_clips(*store, expiry + 3'600'000);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->size(), 1u);
}

}  // namespace
}  // namespace vornic
