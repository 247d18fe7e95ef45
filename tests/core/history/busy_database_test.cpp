#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "fakes/history_fixture.hpp"
#include "history/history_queries.hpp"
#include "history/history_schema.hpp"
#include "lock_waits.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using testing::HistoryFixture;
using testing::TempDir;

// Another program (a backup tool, a database browser) that opens history.db and holds its write lock
// until `until` returns: the lock is taken when the holder starts.
class LockHolder {
public:
    LockHolder(const fs::path& db_path, const char* begin, std::function<void()> until) {
        std::promise<std::string> locked;
        auto ready = locked.get_future();
        thread_ = std::thread([db_path, begin, until = std::move(until), locked = std::move(locked)]() mutable {
            auto db = SqliteDb::open(db_path);
            if (!db) return locked.set_value(db.error().message());
            if (auto ok = db->exec(begin); !ok) return locked.set_value(ok.error().message());
            // Write something, so the lock is a writer's lock whatever the journal mode.
            // The version the tables already have, so the store finds nothing to upgrade once it gets in.
            const std::string write = "PRAGMA user_version = " + std::to_string(history_schema_version()) + ";";
            if (auto ok = db->exec(write.c_str()); !ok) return locked.set_value(ok.error().message());
            locked.set_value("");
            until();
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

constexpr auto kDeadline = std::chrono::seconds(60);

// The store's connection is opened while the waits are watched, and closed before they stop being.
struct BusyDatabaseTest : HistoryFixture {
    testing::LockWaits waits;
    void TearDown() override { store.reset(); }
};

// Held for longer than one busy timeout (until an operation has given up once and is trying again): the
// copy made meanwhile and a pin toggled meanwhile both arrive once the other program lets go.
TEST_F(BusyDatabaseTest, CopiesAndPinsMadeWhileAnotherProgramHoldsTheLockAreKept) {
    auto earlier = record_text("pinned while locked");
    std::mutex told_mutex;
    std::vector<int> told;
    store->on_busy_retry([&](int attempt) {
        std::lock_guard lock(told_mutex);
        told.push_back(attempt);
    });
    bool retried = false;
    LockHolder holder(data_dir / "history.db", "BEGIN EXCLUSIVE;", [&] {
        retried = waits.wait_for_a_wait_after(std::chrono::milliseconds(HistoryStore::kBusyTimeoutMs), kDeadline);
    });
    ASSERT_EQ(holder.error(), "");

    auto copy = std::async(std::launch::async, [&] {
        return record_clip(*store, clock, ClipText{"copied while locked"}, std::nullopt, 100);
    });
    auto pinned = history_set_pinned(*store, earlier.id, true);
    EXPECT_TRUE(pinned) << pinned.error().message();
    auto recorded = copy.get();
    ASSERT_TRUE(recorded) << recorded.error().message();
    EXPECT_TRUE(recorded->inserted);

    EXPECT_TRUE(retried) << "no operation tried again after a whole busy timeout";
    // Each run again was told before it started, as the second of its operation's runs.
    ASSERT_FALSE(told.empty());
    for (int attempt : told)
        EXPECT_EQ(attempt, 2);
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
    testing::LockWaits waits;
    bool waited = false;
    LockHolder holder(data_dir / "history.db", "BEGIN EXCLUSIVE;", [&] { waited = waits.wait_for_a_wait(kDeadline); });
    ASSERT_EQ(holder.error(), "");
    auto store = open_history_store(data_dir);
    ASSERT_TRUE(store) << store.error().message();
    EXPECT_TRUE(waited) << "the start did not wait for the lock";
    testing::FakeClock clock;
    EXPECT_TRUE(record_clip(**store, clock, ClipText{"after the wait"}, std::nullopt, 100));
    store->reset();
}

}  // namespace
}  // namespace vornic
