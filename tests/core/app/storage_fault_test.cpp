// Start-up faults of the history against real files: what the failure is taken for, what the user is
// told, and the move aside of a damaged database that deletes nothing.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/setup_app.hpp"
#include "app/storage_fault.hpp"
#include "fakes/temp_dir.hpp"
#include "fakes/test_app.hpp"
#include "history/history_queries.hpp"
#include "history/history_store.hpp"
#include "history/record_clip.hpp"
#include "runtime/app_state.hpp"
#include "text/utf8_path.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

const LocalTime kNow{2027, 1, 2, 9, 5, 7};

// The faults a user's machine brings, made with real files: the open fails, and is sorted so.
TEST(StorageFault, RealFaultsAreSortedByWhatTheUserCanDo) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& data)> make;
        StorageFaultKind kind;
        bool movable;
    };
    const Case cases[] = {
        {"a header that is not SQLite's", [](const fs::path& d) { put(d / "history.db", std::string(4096, 'x')); },
         StorageFaultKind::Damaged, true},
        {"a folder in the database's place", [](const fs::path& d) { fs::create_directories(d / "history.db"); },
         StorageFaultKind::FolderInPlace, true},
        {"a file in the images folder's place", [](const fs::path& d) { put(d / "images", "x"); },
         StorageFaultKind::NotAFolder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path data = dir / "data";
        fs::create_directories(data);
        c.make(data);
        auto store = open_history_store(data);
        ASSERT_FALSE(store);
        const StorageFault fault = classify_storage_fault(store.error(), data);
        EXPECT_EQ(fault.kind, c.kind) << store.error().message();
        EXPECT_EQ(fault.can_move_aside, c.movable);
        EXPECT_EQ(fault.technical, store.error().message());
        EXPECT_EQ(fault.database, data / "history.db");
    }
}

// Another program holds the database's lock: the start says so instead of failing without a word.
TEST(StorageFault, ADatabaseLockedByAnotherProgramIsLocked) {
    TempDir dir;
    const fs::path data = dir / "data";
    ASSERT_TRUE(open_history_store(data));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_to_utf8(data / "history.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto store = open_history_store(data);
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_FALSE(store);
    const StorageFault fault = classify_storage_fault(store.error(), data);
    EXPECT_EQ(fault.kind, StorageFaultKind::Locked) << store.error().message();
    EXPECT_FALSE(fault.can_move_aside);
}

// The faults that cannot be made here as root (a read-only folder, a full disk), by their errors.
TEST(StorageFault, ErrorsOfReadOnlyAndFullDisks) {
    const fs::path data = "/home/u/.local/share/com.vornic-app.desktop";
    struct Case {
        AppError error;
        StorageFaultKind kind;
    };
    const Case cases[] = {
        {AppError::io(std::error_code(ENOSPC, std::generic_category()), "/d"), StorageFaultKind::Full},
        {AppError::io(std::error_code(EROFS, std::generic_category()), "/d"), StorageFaultKind::ReadOnly},
        {AppError::io(std::error_code(EACCES, std::generic_category()), "/d"), StorageFaultKind::ReadOnly},
        {AppError::db(SQLITE_FULL, "database or disk is full"), StorageFaultKind::Full},
        {AppError::db(SQLITE_READONLY, "attempt to write a readonly database"), StorageFaultKind::ReadOnly},
        {AppError::db(SQLITE_CANTOPEN, "unable to open database file"), StorageFaultKind::ReadOnly},
        {AppError::db(SQLITE_BUSY, "database is locked"), StorageFaultKind::Locked},
        {AppError::db(SQLITE_CORRUPT, "database disk image is malformed"), StorageFaultKind::Damaged},
        {AppError::db(SQLITE_IOERR, "disk I/O error"), StorageFaultKind::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.message());
        const StorageFault fault = classify_storage_fault(c.error, data);
        EXPECT_EQ(fault.kind, c.kind);
        EXPECT_EQ(fault.can_move_aside, c.kind == StorageFaultKind::Damaged);
        const StorageFaultMessage m = storage_fault_message(fault, data / "history.db.broken-x");
        EXPECT_EQ(m.title, "Vornic tidak dapat dimulai");
        EXPECT_TRUE(m.text.ends_with("\n\nRincian teknis: " + c.error.message())) << m.text;
        EXPECT_NE(m.text.find(path_to_utf8(c.kind == StorageFaultKind::Damaged || c.kind == StorageFaultKind::Locked
                                               ? data / "history.db"
                                               : data)),
                  std::string::npos)
            << m.text;
        EXPECT_EQ(m.move_button.empty(), !fault.can_move_aside);
    }
}

TEST(StorageFault, AFailureElsewhereIsNotBlamedOnTheHistory) {
    const StorageFault fault = classify_storage_fault(AppError::internal("tray failed"), "/d");
    EXPECT_EQ(fault.kind, StorageFaultKind::NotStorage);
    EXPECT_FALSE(fault.can_move_aside);
    EXPECT_EQ(storage_fault_message(fault, "/d/x").text,
              "Vornic tidak dapat disiapkan.\n\nRincian teknis: internal error: tray failed");
}

TEST(StorageFault, TheDamagedMessageNamesBothPlaces) {
    const fs::path data = "/home/u/.local/share/com.vornic-app.desktop";
    const StorageFault fault = classify_storage_fault(AppError::db(SQLITE_NOTADB, "file is not a database"), data);
    const StorageFaultMessage m = storage_fault_message(fault, data / "history.db.broken-20270102-090507");
    // The paths as this system joins them (a backslash before the file name on Windows).
    EXPECT_EQ(m.text, "Berkas riwayat " + path_to_utf8(data / "history.db") +
                          " rusak atau bukan basis data Vornic. Vornic dapat memindahkannya ke " +
                          path_to_utf8(data / "history.db.broken-20270102-090507") +
                          " (tidak ada yang dihapus) dan memulai riwayat baru.\n\nRincian teknis: database error: "
                          "file is not a database");
    EXPECT_EQ(m.move_button, "Pindahkan dan mulai baru");
    EXPECT_EQ(m.quit_button, "Keluar");
}

// The damaged database and its -wal and -shm keep their bytes under the new names, an earlier move of
// the same second is not overwritten, and a fresh history opens in their place.
TEST(StorageFault, MovingAsideKeepsEveryFileAndLetsAFreshHistoryOpen) {
    TempDir dir;
    const fs::path data = dir / "data";
    fs::create_directories(data);
    const fs::path db = data / "history.db";
    put(db, std::string(4096, 'x'));
    put(data / "history.db-wal", "the log");
    put(data / "history.db-shm", "the index");
    put(data / "history.db.broken-20270102-090507", "an earlier move");
    // The failed open leaves the log and its index alone (SQLite, left to it, deletes them on close).
    auto failed = open_history_store(data);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "database error: file is not a database");
    EXPECT_EQ(slurp(data / "history.db-wal"), "the log");

    const auto plan = move_aside_plan(db, kNow);
    const fs::path aside = data / "history.db.broken-20270102-090507_2";
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0], std::pair(data / "history.db-wal", fs::path(aside.string() + "-wal")));
    EXPECT_EQ(plan[1], std::pair(data / "history.db-shm", fs::path(aside.string() + "-shm")));
    EXPECT_EQ(plan[2], std::pair(db, aside));
    ASSERT_TRUE(move_database_aside(plan));

    EXPECT_EQ(slurp(aside), std::string(4096, 'x'));
    EXPECT_EQ(slurp(aside.string() + "-wal"), "the log");
    EXPECT_EQ(slurp(aside.string() + "-shm"), "the index");
    EXPECT_EQ(slurp(data / "history.db.broken-20270102-090507"), "an earlier move");
    auto fresh = open_history_store(data);
    ASSERT_TRUE(fresh) << fresh.error().message();
    EXPECT_TRUE(history_list(**fresh, std::nullopt, 0, 10)->empty());

    // Without -wal and -shm only the database moves; a failed rename says which file.
    fresh->reset();
    put(db, "y");
    fs::remove(data / "history.db-wal");
    fs::remove(data / "history.db-shm");
    EXPECT_EQ(move_aside_plan(db, LocalTime{2027, 1, 2, 9, 5, 8}).size(), 1u);
    auto gone = move_database_aside({{data / "missing", data / "x"}});
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().code(), "io");
    EXPECT_NE(gone.error().message().find(path_to_utf8(data / "missing")), std::string::npos);
}

// A damaged page met while running: the user hears of it once, the log has one Error line.
TEST(StorageFault, DamageFoundWhileRunningIsToldOnce) {
    testing::FakeWorld world;
    const fs::path data = world.dir / "local" / "com.vornic-app.desktop";
    {
        auto store = open_history_store(data);
        ASSERT_TRUE(store);
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(record_clip(**store, world.clock,
                                    ClipText{std::string(100, char('a' + i % 26)) + std::to_string(i)}, std::nullopt,
                                    500));
    }  // the last connection closes and folds the log into the file
    ASSERT_FALSE(fs::exists(data / "history.db-wal"));
    {
        // Page 2 on, where the rows are, overwritten; the header and the schema on page 1 stay.
        std::fstream f(data / "history.db", std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(4096);
        const std::string junk(8192, '\xA5');
        f.write(junk.data(), std::streamsize(junk.size()));
    }
    auto state = setup_app(world.services());
    ASSERT_TRUE(state) << state.error().message();
    struct StopIngest {
        testing::FakeWorld& world;
        AppState& state;
        ~StopIngest() { state.stopping.request_stop(); }
    } stop{world, **state};

    for (int i = 0; i < 3; ++i) {
        auto list = history_list(*(*state)->history, std::nullopt, 0, 500);
        ASSERT_FALSE(list);
        EXPECT_EQ(list.error().message(), "database error: database disk image is malformed");
    }
    ASSERT_EQ(world.shell.notifications.size(), 1u);
    EXPECT_EQ(world.shell.notifications[0].first, "Riwayat Vornic rusak");
    EXPECT_EQ(world.shell.notifications[0].second,
              "Berkas riwayat " + path_to_utf8(data / "history.db") +
                  " rusak: sebagian klip mungkin tidak dapat dibaca atau disimpan. Saat Vornic dijalankan lagi, berkas "
                  "itu dapat dipindahkan dan riwayat baru dimulai.\ndatabase error: database disk image is malformed");
    EXPECT_EQ(world.log.sink
                  ->matching("[ERROR][vornic_lib] the history database is damaged: database error: database disk "
                             "image is malformed")
                  .size(),
              1u);
}

}  // namespace
}  // namespace vornic
