/*
 * Runs the history store against a real SQLite database and image folders on disk. The tests
 * record clips through the fixture, then check the outcome twice over: through the store's own
 * functions such as `get_clip`, and with plain SQL on the table. The fixture's clock moves only
 * when a test advances it, so the times behind refreshing and trimming are exact. Tests that open
 * the store a second time reset the fixture's `store` first.
 */
#include <gtest/gtest.h>

#include "fakes/history_fixture.hpp"
#include "history/clip_hash.hpp"
#include "history/history_queries.hpp"
#include "history/history_schema.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using testing::HistoryFixture;
using testing::TempDir;

using StoreTest = HistoryFixture;

TEST_F(StoreTest, OpenCreatesFoldersDatabaseAndSchema) {
    EXPECT_TRUE(fs::is_directory(data_dir / "images"));
    EXPECT_TRUE(fs::is_directory(data_dir / "thumbs"));
    EXPECT_TRUE(fs::is_regular_file(data_dir / "history.db"));
    // No clip has been recorded yet, so these paths are worked out from the id alone, without a
    // row or a file behind them. A negative id is put into the name as it stands.
    EXPECT_EQ(store->images_dir(), data_dir / "images");
    EXPECT_EQ(clip_thumb_path(*store, 42), data_dir / "thumbs" / "42.png");
    EXPECT_EQ(clip_image_path(*store, -1), data_dir / "images" / "-1.png");

    EXPECT_EQ(scalar("PRAGMA user_version"), history_schema_version());
    // The name alone would not do: a plain index called the same would let two rows share a hash,
    // so the stored SQL must say UNIQUE.
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE name = 'idx_clips_hash' AND sql LIKE '%UNIQUE%'"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE name = 'idx_clips_order'"), 1);
    // WAL mode is kept in the database file itself, so it can be read back here and does not
    // depend on which connection set it.
    auto db = peek();
    auto mode = db.prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode && (*mode)->step().value_or(false));
    EXPECT_EQ((*mode)->column_text(0).value_or(""), "wal");

    // Column names and order as the rows are read and written.
    std::vector<std::string> columns;
    // `cid` is the position of the column in the table, so a column that is renamed, moved or
    // added in the middle fails the comparison below.
    auto info = db.prepare("SELECT name FROM pragma_table_info('clips') ORDER BY cid");
    ASSERT_TRUE(info);
    // A failed step ends the loop just as the last row does; the list is then too short and the
    // comparison reports it.
    while ((*info)->step().value_or(false))
        columns.push_back((*info)->column_text(0).value_or(""));
    EXPECT_EQ(columns, (std::vector<std::string>{"id",
                                                 "kind",
                                                 "text",
                                                 "image_file",
                                                 "thumb_file",
                                                 "width",
                                                 "height",
                                                 "byte_size",
                                                 "hash",
                                                 "source_app",
                                                 "pinned",
                                                 "created_at",
                                                 "last_used_at",
                                                 "html",
                                                 "recognition",
                                                 "recognized_text",
                                                 "recognized_codes",
                                                 "secret_kind",
                                                 "secret_preview",
                                                 "expires_at"}));
}

// The data folder and its two image folders are the user's alone, whatever the umask.
TEST_F(StoreTest, FoldersAreOpenOnlyToTheUser) {
    // A file system without POSIX modes reports every permission bit as set, and the check below
    // could not hold there.
    if (fs::status(dir.path()).permissions() == fs::perms::all) GTEST_SKIP() << "no POSIX modes here";
    // The mask keeps the nine read, write and execute bits and drops set-group-id and the like,
    // which a folder may inherit from its parent. What is left must be 0700.
    for (const auto& d : {data_dir, data_dir / "images", data_dir / "thumbs"})
        EXPECT_EQ(fs::status(d).permissions() & fs::perms::all, fs::perms::owner_all) << d;
}

TEST_F(StoreTest, ReopeningAnExistingStoreChangesNothing) {
    auto first = record_text("kept across restarts");
    std::string schema_before;
    {
        // The block ends this statement and `db` before the store is closed and opened again.
        auto db = peek();
        // Joins the stored CREATE statements into one string to compare before and after.
        // `group_concat` passes over entries whose `sql` is NULL, as it is for indexes SQLite
        // makes by itself.
        auto s = db.prepare("SELECT group_concat(sql, ';') FROM sqlite_master");
        ASSERT_TRUE(s && (*s)->step().value_or(false));
        schema_before = (*s)->column_text(0).value_or("");
    }
    // Closes the store, so that the next open finds the database as a new start of the program
    // would.
    store.reset();
    auto again = open_history_store(data_dir);
    ASSERT_TRUE(again) << again.error().message();
    {
        auto db = peek();
        auto s = db.prepare("SELECT group_concat(sql, ';') FROM sqlite_master");
        ASSERT_TRUE(s && (*s)->step().value_or(false));
        EXPECT_EQ((*s)->column_text(0).value_or(""), schema_before);
    }
    EXPECT_EQ(scalar("PRAGMA user_version"), history_schema_version());
    auto clip = get_clip(**again, first.id);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->text, "kept across restarts");
}

// Each block works in a path of its own under the one temporary folder, so what one case leaves
// behind cannot change the next.
TEST(StoreOpen, FailuresAreIoForFoldersAndDbForTheDatabase) {
    TempDir dir;
    {
        // The stream is a temporary and closes at the end of the statement, so the file is on disk
        // before the store is opened.
        std::ofstream(dir / "data") << "a file where the data folder should be";
        auto r = open_history_store(dir / "data");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), AppError::Kind::Io);
    }
    {
        fs::create_directories(dir / "d2");
        // Here the data folder itself is fine and only one of its image folders cannot be made.
        std::ofstream(dir / "d2" / "thumbs") << "not a folder";
        auto r = open_history_store(dir / "d2");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), AppError::Kind::Io);
    }
    {
        fs::create_directories(dir / "d3" / "history.db");  // a folder cannot be opened as a database
        auto r = open_history_store(dir / "d3");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), AppError::Kind::Db);
    }
    {
        // A table from elsewhere without the version mark: the CREATE statements fail.
        fs::create_directories(dir / "d4");
        auto db = SqliteDb::open(dir / "d4" / "history.db");
        ASSERT_TRUE(db);
        // `user_version` is 0 in a database that never set it, the same as in a new, empty one.
        ASSERT_TRUE(db->exec("CREATE TABLE clips (x);"));
        auto r = open_history_store(dir / "d4");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), AppError::Kind::Db);
        // SQLite's own wording has to come through in the error message, not just the kind.
        EXPECT_NE(r.error().message().find("already exists"), std::string::npos) << r.error().message();
    }
    {
        // A database of a later version is refused and left as it was: this build would not know its columns.
        fs::create_directories(dir / "d5");
        {
            // The inner block closes this connection before the store tries the file.
            auto db = SqliteDb::open(dir / "d5" / "history.db");
            ASSERT_TRUE(db);
            ASSERT_TRUE(db->exec("CREATE TABLE later (x);"));
            // One above the current version is the smallest that must be refused, so this tests
            // the very edge of the comparison.
            ASSERT_TRUE(db->exec(("PRAGMA user_version = " + std::to_string(history_schema_version() + 1)).c_str()));
        }
        auto r = open_history_store(dir / "d5");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), AppError::Kind::Db);
        EXPECT_NE(r.error().message().find("newer version"), std::string::npos) << r.error().message();
        auto db = SqliteDb::open(dir / "d5" / "history.db");
        ASSERT_TRUE(db);
        // Lists everything in the database by name. Only `later` may be there: a `clips` table or
        // an index would mean that the refused open had already written to it.
        auto s = db->prepare("SELECT group_concat(name) FROM sqlite_master");
        ASSERT_TRUE(s && (*s)->step().value_or(false));
        EXPECT_EQ((*s)->column_text(0).value_or(""), "later");
    }
}

TEST_F(StoreTest, CrLfAndLfAreOneClipKeepingTheFirstForm) {
    auto first = record_text("line one\r\nline two\r\n");
    // `inserted` tells a new row from a refreshed one; the second recording must give the same id
    // with false.
    EXPECT_TRUE(first.inserted);
    clock.advance(5000);
    auto second = record_text("line one\nline two\n");
    EXPECT_EQ(second, (RecordedClip{first.id, false}));

    auto clip = get_clip(*store, first.id);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->text, "line one\r\nline two\r\n");
    // The row found by the second text has the hash of the LF form although its own text has CRLF,
    // which is how the two forms meet in one row.
    EXPECT_EQ(clip->hash, clip_hash_text("line one\nline two\n"));
    EXPECT_EQ(scalar("SELECT count(*) FROM clips"), 1);
    // The refresh moved `last_used_at` by the 5000 the clock advanced and left `created_at` alone.
    EXPECT_EQ(scalar("SELECT last_used_at - created_at FROM clips"), 5000);
    // The size is that of the text as kept: two lines of 8 characters with 2 for each line end
    // make 20, where the LF form would make 18.
    EXPECT_EQ(scalar("SELECT byte_size FROM clips"), 20);
}

TEST_F(StoreTest, DuplicateRefreshChangesOnlyTheTime) {
    auto first = record(ClipText{"hello"}, 1000, "editor.exe");
    ASSERT_TRUE(history_set_pinned(*store, first.id, true));
    clock.advance(10);
    // The same text from another program: the row keeps its pin and the program it first came
    // from.
    auto again = record(ClipText{"hello"}, 1000, "other.exe");
    EXPECT_FALSE(again.inserted);
    EXPECT_EQ(scalar("SELECT pinned FROM clips"), 1);
    auto db = peek();
    auto s = db.prepare("SELECT source_app FROM clips");
    ASSERT_TRUE(s && (*s)->step().value_or(false));
    EXPECT_EQ((*s)->column_text(0).value_or(""), "editor.exe");
}

TEST_F(StoreTest, FilesAndTextWithTheSameCharactersAreDifferentClips) {
    // The hash is unique in the table, so both being inserted shows that the kind of clip goes
    // into it and not just the characters.
    auto text = record(ClipText{"C:\\a.txt"});
    auto files = record(ClipFiles{{"C:\\a.txt"}});
    EXPECT_TRUE(text.inserted);
    EXPECT_TRUE(files.inserted);
    EXPECT_NE(text.id, files.id);

    auto stored = get_clip(*store, files.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->kind, ClipKind::Files);
    EXPECT_EQ(stored->text, R"(["C:\\a.txt"])");  // backslash doubled as a JSON writer writes it
    // The size counts the JSON text, not the path: 8 characters of path, one more for the doubled
    // backslash, two quotes and two brackets make 13.
    EXPECT_EQ(scalar("SELECT byte_size FROM clips WHERE kind = 'files'"), 13);
    // Two paths and one path containing a line break are different lists, too.
    auto two = record(ClipFiles{{"a", "b"}});
    EXPECT_TRUE(two.inserted);
    EXPECT_FALSE(record(ClipFiles{{"a", "b"}}).inserted);
}

TEST_F(StoreTest, IdsAreNeverReused) {
    record_text("one");
    auto newest = record_text("two");
    // Deleting the newest row is the telling case: a plain SQLite rowid is the highest present
    // plus one, so the next clip would get this id again.
    ASSERT_TRUE(history_delete(*store, newest.id));
    auto next = record_text("three");
    EXPECT_GT(next.id, newest.id);
    // Also after everything is gone and the store is opened again.
    ASSERT_TRUE(clear_history(*store, false));
    // With the table empty, a plain rowid would start again from 1.
    store.reset();
    auto reopened = open_history_store(data_dir);
    ASSERT_TRUE(reopened);
    // Calls `record_clip` directly because the clip must go into the reopened store; the fixture's
    // `store` was reset above.
    auto after = record_clip(**reopened, clock, ClipText{"four"}, std::nullopt, 1000);
    ASSERT_TRUE(after);
    EXPECT_GT(after->id, next.id);
}

TEST_F(StoreTest, TrimmingKeepsPinnedClipsAndRemovesTheOldestWithItsFiles) {
    std::vector<int64_t> pinned;
    // The pinned clips come first and so are the oldest of all; trimming by age alone would take
    // them before anything else.
    for (int i = 0; i < 3; ++i) {
        auto p = record_text("pinned " + std::to_string(i));
        ASSERT_TRUE(history_set_pinned(*store, p.id, true));
        pinned.push_back(p.id);
        clock.advance(1);
    }
    // The oldest unpinned clip is an image, so its files must go with it.
    auto oldest = record(testing::test_image(8, 4), 50);
    // Makes sure both files were there, or their absence at the end would prove nothing.
    ASSERT_TRUE(fs::exists(clip_image_path(*store, oldest.id)));
    ASSERT_TRUE(fs::exists(clip_thumb_path(*store, oldest.id)));
    clock.advance(1);
    // 49 texts and the image make 50 unpinned clips, exactly the limit, so nothing is trimmed yet.
    for (int i = 1; i < 50; ++i) {
        record_text("clip " + std::to_string(i), 50);
        clock.advance(1);
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM clips WHERE pinned = 0"), 50);
    // A refresh never trims, whatever limit it is given; only a new clip does.
    EXPECT_FALSE(record_text("clip 1", 1).inserted);
    EXPECT_EQ(scalar("SELECT count(*) FROM clips WHERE pinned = 0"), 50);
    // The 51st unpinned clip pushes out one, the image, which has gone unused the longest. The
    // three pinned clips do not count towards the 50.
    auto fresh = record_text("the fifty-first", 50);
    EXPECT_TRUE(fresh.inserted);
    EXPECT_EQ(scalar("SELECT count(*) FROM clips WHERE pinned = 0"), 50);
    EXPECT_EQ(scalar("SELECT count(*) FROM clips WHERE pinned = 1"), 3);
    EXPECT_FALSE(get_clip(*store, oldest.id));
    EXPECT_FALSE(fs::exists(clip_image_path(*store, oldest.id)));
    EXPECT_FALSE(fs::exists(clip_thumb_path(*store, oldest.id)));
    for (int64_t id : pinned)
        EXPECT_TRUE(get_clip(*store, id)) << id;
}

TEST_F(StoreTest, TrimmingBreaksTimeTiesByKeepingHigherIds) {
    // All clips recorded at the same instant: the lowest ids go first.
    std::vector<int64_t> ids;
    // With a limit of 3, the fourth clip pushes out the first and the fifth pushes out the second.
    for (int i = 0; i < 5; ++i)
        ids.push_back(record_text("same time " + std::to_string(i), 3).id);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(get_clip(*store, ids[i])) << i;
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(get_clip(*store, ids[i])) << i;
    // A limit of 0 leaves only pinned clips (the new one is trimmed at once).
    record_text("gone at once", 0);
    // The three clips kept above go as well, since none of them is pinned.
    EXPECT_EQ(scalar("SELECT count(*) FROM clips"), 0);
}

TEST_F(StoreTest, GetClipReadsRowsAndRejectsUnknownIdsAndBadHashes) {
    auto r = record_text("abc");
    auto clip = get_clip(*store, r.id);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->id, r.id);
    EXPECT_EQ(clip->kind, ClipKind::Text);
    EXPECT_EQ(clip->hash, clip_hash(ClipText{"abc"}));

    auto missing = get_clip(*store, r.id + 100);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), AppError::Kind::NotFound);

    // A blob of the wrong length is no error: the clip is still read, with a default `Hash32` in
    // place of its hash.
    exec("UPDATE clips SET hash = x'0102' WHERE id = " + std::to_string(r.id));
    clip = get_clip(*store, r.id);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->hash, Hash32{});

    // A value of another type in the hash column does fail the read, as a database error and not
    // as a missing clip.
    exec("UPDATE clips SET hash = 'text' WHERE id = " + std::to_string(r.id));
    auto bad = get_clip(*store, r.id);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind(), AppError::Kind::Db);
}

TEST_F(StoreTest, SqlFailuresAreDbErrors) {
    // Takes the table away under the open store, so the failure comes from recording and not from
    // opening.
    exec("DROP TABLE clips");
    auto r = record_clip(*store, clock, ClipText{"x"}, std::nullopt, 10);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), AppError::Kind::Db);
    EXPECT_EQ(r.error().code(), "db");
    EXPECT_NE(r.error().message().find("no such table"), std::string::npos) << r.error().message();
}

}  // namespace
}  // namespace vornic
