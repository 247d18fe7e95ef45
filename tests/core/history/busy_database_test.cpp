#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "fakes/history_fixture.hpp"
#include "history/history_queries.hpp"
#include "history/history_schema.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using testing::HistoryFixture;
using testing::TempDir;

// Another program (a backup tool, a database browser) that opens history.db and holds its write lock
// for a while: the lock is taken when the holder starts and given back after `held`.
class LockHolder {
public:
    LockHolder(const fs::path& db_path, const char* begin, std::chrono::milliseconds held) {
        std::promise<std::string> locked;
        auto ready = locked.get_future();
        thread_ = std::thread([db_path, begin, held, locked = std::move(locked)]() mutable {
            auto db = SqliteDb::open(db_path);
            if (!db) return locked.set_value(db.error().message());
            if (auto ok = db->exec(begin); !ok) return locked.set_value(ok.error().message());
            // Write something, so the lock is a writer's lock whatever the journal mode: the version
            // it already has, so the next opening finds the tables as they are.
            const std::string write = "PRAGMA user_version = " + std::to_string(history_schema_version()) + ";";
            if (auto ok = db->exec(write.c_str()); !ok) return locked.set_value(ok.error().message());
            locked.set_value("");
            std::this_thread::sleep_for(held);
            (void)db->exec("COMMIT;");
        });
        error_ = ready.get();
    }
    ~LockHolder() { thread_.join(); }
    const std::string& error() const { return error_; }

private:
    std::thread thread_;
    std::string error_;
};

using BusyDatabaseTest = HistoryFixture;

// Held for longer than one busy timeout: the copy made meanwhile and a pin toggled meanwhile both
// arrive once the other program lets go.
TEST_F(BusyDatabaseTest, CopiesAndPinsMadeWhileAnotherProgramHoldsTheLockAreKept) {
    auto earlier = record_text("pinned while locked");
    LockHolder holder(data_dir / "history.db", "BEGIN EXCLUSIVE;", std::chrono::milliseconds(3000));
    ASSERT_EQ(holder.error(), "");

    auto copy = std::async(std::launch::async, [&] {
        return record_clip(*store, clock, ClipText{"copied while locked"}, std::nullopt, 100);
    });
    auto pinned = history_set_pinned(*store, earlier.id, true);
    EXPECT_TRUE(pinned) << pinned.error().message();
    auto recorded = copy.get();
    ASSERT_TRUE(recorded) << recorded.error().message();
    EXPECT_TRUE(recorded->inserted);

    EXPECT_EQ(scalar("SELECT count(*) FROM clips WHERE text = 'copied while locked'"), 1);
    EXPECT_EQ(scalar("SELECT pinned FROM clips WHERE id = " + std::to_string(earlier.id)), 1);
}

// A history.db still in the rollback journal mode (made by another tool, or an old copy put back)
// while another program holds it: the start waits for the lock instead of failing at once.
TEST(BusyDatabaseOpen, StartWaitsForALockOnARollbackJournalDatabase) {
    TempDir dir;
    const fs::path data_dir = dir / "data";
    {
        auto store = open_history_store(data_dir);
        ASSERT_TRUE(store) << store.error().message();
    }
    {
        auto db = SqliteDb::open(data_dir / "history.db");
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec("PRAGMA journal_mode = DELETE;"));
    }
    LockHolder holder(data_dir / "history.db", "BEGIN EXCLUSIVE;", std::chrono::milliseconds(800));
    ASSERT_EQ(holder.error(), "");
    auto store = open_history_store(data_dir);
    ASSERT_TRUE(store) << store.error().message();
    testing::FakeClock clock;
    EXPECT_TRUE(record_clip(**store, clock, ClipText{"after the wait"}, std::nullopt, 100));
}

}  // namespace
}  // namespace vornic
