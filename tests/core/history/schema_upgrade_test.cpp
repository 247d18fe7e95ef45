#include <gtest/gtest.h>

#include "fakes/fake_clock.hpp"
#include "fakes/temp_dir.hpp"
#include "history/clip_hash.hpp"
#include "history/history_queries.hpp"
#include "history/history_schema.hpp"
#include "history/history_store.hpp"
#include "history/record_clip.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;

// The tables exactly as the first version of the program wrote them.
constexpr const char* kVersionOne =
    "CREATE TABLE clips (\n"
    "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    kind TEXT NOT NULL CHECK (kind IN ('text', 'image', 'files')),\n"
    "    text TEXT,\n"
    "    image_file TEXT,\n"
    "    thumb_file TEXT,\n"
    "    width INTEGER,\n"
    "    height INTEGER,\n"
    "    byte_size INTEGER NOT NULL,\n"
    "    hash BLOB NOT NULL,\n"
    "    source_app TEXT,\n"
    "    pinned INTEGER NOT NULL DEFAULT 0 CHECK (pinned IN (0, 1)),\n"
    "    created_at INTEGER NOT NULL,\n"
    "    last_used_at INTEGER NOT NULL\n"
    ");\n"
    "CREATE UNIQUE INDEX idx_clips_hash ON clips (hash);\n"
    "CREATE INDEX idx_clips_order ON clips (pinned DESC, last_used_at DESC);\n"
    "PRAGMA user_version = 1;";

// A history of the first version, with its clips, is upgraded in place when the program opens it: its
// rows stay as they were, without HTML, and new copies keep theirs.
TEST(SchemaUpgrade, AVersionOneHistoryKeepsItsClipsAndGainsTheHtmlColumn) {
    testing::TempDir dir;
    const fs::path data = dir / "data";
    fs::create_directories(data);
    {
        auto db = SqliteDb::open(data / "history.db");
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec(kVersionOne));
        auto insert = db->prepare(
            "INSERT INTO clips (kind, text, byte_size, hash, source_app, pinned, created_at, last_used_at)\n"
            "VALUES (?1, ?2, ?3, ?4, 'editor', ?5, ?6, ?6)");
        ASSERT_TRUE(insert);
        const std::tuple<const char*, std::string, int64_t, int64_t> rows[] = {
            {"text", "catatan lama", 0, 1000}, {"files", "[\"/home/u/a.txt\"]", 1, 2000}, {"text", "terbaru", 0, 3000}};
        for (const auto& [kind, text, pinned, at] : rows) {
            auto& s = **insert;
            const Hash32 hash =
                std::string_view(kind) == "text" ? clip_hash_text(text) : clip_hash(ClipFiles{{"/home/u/a.txt"}});
            for (Status ok : {s.bind_text(1, kind), s.bind_text(2, text), s.bind_int(3, int64_t(text.size())),
                              s.bind_blob(4, hash), s.bind_int(5, pinned), s.bind_int(6, at)})
                ASSERT_TRUE(ok);
            ASSERT_TRUE(s.run());
            s.reset();
        }
    }

    auto store = open_history_store(data);
    ASSERT_TRUE(store) << store.error().message();
    {
        auto db = SqliteDb::open(data / "history.db");
        ASSERT_TRUE(db);
        auto version = db->prepare("PRAGMA user_version");
        ASSERT_TRUE(version && (*version)->step().value_or(false));
        EXPECT_EQ((*version)->column_int(0).value_or(-1), history_schema_version());
        auto html = db->prepare("SELECT count(*), count(html) FROM clips");
        ASSERT_TRUE(html && (*html)->step().value_or(false));
        EXPECT_EQ((*html)->column_int(0).value_or(-1), 3);
        EXPECT_EQ((*html)->column_int(1).value_or(-1), 0);
    }
    auto list = history_list(**store, std::nullopt, 0, 10);
    ASSERT_TRUE(list) << list.error().message();
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0]["preview"], "a.txt") << "pinned first, as before";
    EXPECT_EQ((*list)[1]["preview"], "terbaru");
    EXPECT_EQ((*list)[2]["preview"], "catatan lama");
    for (const auto& item : *list)
        EXPECT_FALSE(item.contains("hasHtml"));
    auto old_clip = get_clip(**store, (*list)[2]["id"].get<int64_t>());
    ASSERT_TRUE(old_clip);
    EXPECT_EQ(old_clip->text, "catatan lama");
    EXPECT_FALSE(old_clip->html);

    // The same text as an old clip is that clip; a new one keeps its HTML; ids go on after the old ones.
    testing::FakeClock clock;
    clock.set_wall(5000);
    auto again = record_clip(**store, clock, ClipText{"catatan lama", "<i>catatan lama</i>"}, std::nullopt, 100);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, (RecordedClip{old_clip->id, false}));
    auto fresh = record_clip(**store, clock, ClipText{"baru", "<b>baru</b>"}, std::nullopt, 100);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->inserted);
    EXPECT_GT(fresh->id, 3);
    auto fresh_clip = get_clip(**store, fresh->id);
    ASSERT_TRUE(fresh_clip);
    EXPECT_EQ(fresh_clip->html, "<b>baru</b>");

    // Opening the upgraded history again changes nothing.
    store->reset();
    auto reopened = open_history_store(data);
    ASSERT_TRUE(reopened) << reopened.error().message();
    auto clip = get_clip(**reopened, fresh->id);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->html, "<b>baru</b>");
}

}  // namespace
}  // namespace vornic
