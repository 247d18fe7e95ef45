#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/setup_app.hpp"
#include "db/sqlite.hpp"
#include "fakes/test_app.hpp"
#include "history/history_queries.hpp"
#include "history/history_store.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

TEST(SetupApp, FirstStartCreatesEverything) {
    testing::FakeWorld world;
    auto state = setup_app(world.services());
    ASSERT_TRUE(state) << state.error().message();
    const auto data = world.dir / "local" / "com.vornic-app.desktop";
    for (const char* name : {"history.db", "images", "thumbs"})
        EXPECT_TRUE(std::filesystem::exists(data / name)) << name;
    EXPECT_TRUE(std::filesystem::exists(world.dir / "roaming" / "com.vornic-app.desktop" / "settings.json"));
    EXPECT_EQ(world.hotkeys.registered.size(), 3u);
    EXPECT_EQ(world.autostart.calls, std::vector<bool>{false});
    ASSERT_TRUE(world.shell.tray);
    EXPECT_FALSE((*state)->paused);
    const auto started = world.log.sink->matching("[INFO][vornic_lib] Vornic started");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], world.log.sink->lines().back());

    // The clipboard threads run: an update on the watcher ends up in the history. The ingest thread runs
    // on a thread of the test's, which ends it (as the state's end would) and joins it before the state
    // and the fakes go away, whatever the outcome.
    ASSERT_EQ(world.threads.spawned, std::vector<std::string>{"clipboard-ingest"});
    std::thread ingest(world.threads.take_next());
    struct StopAndJoin {
        AppState& state;
        std::thread& thread;
        ~StopAndJoin() {
            state.stopping.request_stop();
            thread.join();
        }
    } stop_and_join{**state, ingest};
    world.clipboard.text = "from the watcher";
    world.watcher.send({"editor.exe", false});
    // The event is the ingest worker's last step for this update; after it the worker only waits.
    ASSERT_TRUE(world.shell.wait_for_events(1, std::chrono::seconds(60)));
    ASSERT_EQ(world.shell.events_snapshot().size(), 1u);
    Json list = *history_list(*(*state)->history, std::nullopt, 0, 10);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["preview"], "from the watcher");
}

TEST(SetupApp, TakenShortcutIsOneWarningAndStartUpGoesOn) {
    testing::FakeWorld world;
    world.hotkeys.taken = {"Ctrl+Alt+V"};
    auto state = setup_app(world.services());
    ASSERT_TRUE(state);
    auto warnings = world.log.sink->matching("[WARN]");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("[WARN][vornic_lib] could not register shortcuts: shortcut unavailable: Ctrl+Alt+V: "),
              std::string::npos);
    // Every field is tried: the two capture shortcuts work although the first is held.
    EXPECT_EQ(world.hotkeys.calls, (std::vector<std::string>{"unregister_all", "register:Ctrl+Alt+V",
                                                             "register:Ctrl+Alt+A", "register:Ctrl+Alt+F"}));
    EXPECT_EQ(world.hotkeys.registered.size(), 2u);
    EXPECT_FALSE(world.hotkeys.registered.count("Ctrl+Alt+V"));
    const auto board = (*state)->shortcut_board.snapshot();
    EXPECT_EQ(board[0], (ShortcutStatus{"Ctrl+Alt+V", ShortcutLive::Held, "HotKey already registered"}));
    EXPECT_EQ(board[1], (ShortcutStatus{"Ctrl+Alt+A", ShortcutLive::Active, ""}));
    EXPECT_EQ(board[2], (ShortcutStatus{"Ctrl+Alt+F", ShortcutLive::Active, ""}));
    // The user is told once, by name, and nothing about the ones that work.
    ASSERT_EQ(world.shell.notifications.size(), 1u);
    EXPECT_EQ(world.shell.notifications[0].first, "Shortcut tidak aktif");
    EXPECT_NE(world.shell.notifications[0].second.find("Ctrl+Alt+V"), std::string::npos);
    EXPECT_EQ(world.shell.notifications[0].second.find("Ctrl+Alt+A"), std::string::npos);
    EXPECT_TRUE(world.shell.tray);
    EXPECT_EQ(world.log.sink->matching("Vornic started").size(), 1u);
}

TEST(SetupApp, AStartWithEveryShortcutWorkingTellsNothing) {
    testing::FakeWorld world;
    auto state = setup_app(world.services());
    ASSERT_TRUE(state);
    EXPECT_TRUE(world.shell.notifications.empty());
    for (const auto& f : (*state)->shortcut_board.snapshot())
        EXPECT_EQ(f.live, ShortcutLive::Active) << *f.chord;
}

// A process killed while recording an image leaves a row without its files and files without a row; the
// next start removes both and says so in one line, and a start after that finds nothing to say.
TEST(SetupApp, LeftoversOfAKilledWriteAreSweptWithOneLine) {
    testing::FakeWorld world;
    const auto data = world.dir / "local" / "com.vornic-app.desktop";
    {
        auto store = open_history_store(data);
        ASSERT_TRUE(store);
        auto db = SqliteDb::open(data / "history.db");
        ASSERT_TRUE(db);
        ASSERT_TRUE(
            db->exec("INSERT INTO clips (kind, byte_size, hash, created_at, last_used_at) "
                     "VALUES ('image', 16, x'01', 1, 1), ('text', 1, x'02', 1, 1);"));
        std::ofstream((*store)->images_dir() / "1.png") << "half a PNG";
        std::ofstream((*store)->thumbs_dir() / "77.png") << "a thumbnail whose row was deleted";
    }
    for (int start = 1; start <= 2; ++start) {
        auto state = setup_app(world.services());
        ASSERT_TRUE(state) << state.error().message();
        EXPECT_EQ(world.log.sink->matching("unfinished image clips").size(), 1u) << "start " << start;
    }
    const auto line = world.log.sink->matching("unfinished image clips").at(0);
    EXPECT_TRUE(line.ends_with("[INFO][vornic_lib] removed 1 unfinished image clips and 1 orphaned image files"))
        << line;
    EXPECT_TRUE(std::filesystem::is_empty(data / "images"));
    EXPECT_TRUE(std::filesystem::is_empty(data / "thumbs"));
}

// history.db emptied (a full disk, a copy that stopped half way) beside the images of its clips: the
// program starts with a new history, the images are kept and the log says where.
TEST(SetupApp, AnEmptyDatabaseNeverCostsTheImageFiles) {
    testing::FakeWorld world;
    const auto data = world.dir / "local" / "com.vornic-app.desktop";
    std::filesystem::create_directories(data / "images");
    std::filesystem::create_directories(data / "thumbs");
    std::ofstream(data / "history.db");
    std::ofstream(data / "images" / "3.png") << "a pinned screenshot";
    std::ofstream(data / "thumbs" / "3.png") << "its thumbnail";

    auto state = setup_app(world.services());
    ASSERT_TRUE(state) << state.error().message();
    const auto kept = data / "kept-images-1";
    EXPECT_TRUE(std::filesystem::is_regular_file(kept / "images" / "3.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(kept / "thumbs" / "3.png"));
    EXPECT_TRUE(std::filesystem::is_empty(data / "images"));
    const auto lines = world.log.sink->matching("image files were there");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with(
        "[WARN][vornic_lib] history.db is new but image files were there; they are kept in " + kept.string()))
        << lines[0];
    EXPECT_TRUE(world.log.sink->matching("orphaned").empty());
}

TEST(SetupApp, InvalidSettingsFileIsOneWarningAndStartUpGoesOnWithTheDefaults) {
    testing::FakeWorld world;
    const auto path = world.dir / "roaming" / "com.vornic-app.desktop" / "settings.json";
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << R"({"general": {"theme": 5}})";
    auto state = setup_app(world.services());
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)->settings.snapshot(), Settings{});
    const auto warnings = world.log.sink->matching("[WARN]");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(
        warnings[0].ends_with("[WARN][vornic_lib::settings] settings.json is invalid (general.theme: expected "
                              "a string, found the number 5 at line 1, column 23); backing up and using "
                              "defaults"))
        << warnings[0];
    EXPECT_TRUE(std::filesystem::exists(world.dir / "roaming" / "com.vornic-app.desktop" / "settings.json.bak"));
}

TEST(SetupApp, LaunchAtLoginFollowsTheSystemsStartupList) {
    struct Case {
        const char* name;
        bool setting;
        bool user_disabled;
        bool expected;
    };
    const Case cases[] = {
        {"on, and the system starts it", true, false, true},
        {"on, but turned off in the system's list", true, true, false},
        {"off", false, false, false},
        {"off, and a stale mark in the system's list", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeWorld world;
        const auto path = world.dir / "roaming" / "com.vornic-app.desktop" / "settings.json";
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << (c.setting ? R"({"general": {"launchAtLogin": true}})"
                                          : R"({"general": {"launchAtLogin": false}})");
        world.autostart.user_disabled = c.user_disabled;
        auto state = setup_app(world.services());
        ASSERT_TRUE(state) << state.error().message();
        EXPECT_EQ((*state)->settings.snapshot().general.launch_at_login, c.expected);
        EXPECT_EQ(world.autostart.calls, std::vector<bool>{c.expected});
        // What the settings page reads on the next start says the same.
        std::ifstream in(path);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find(c.expected ? "\"launchAtLogin\": true" : "\"launchAtLogin\": false"), std::string::npos)
            << text;
    }
}

TEST(SetupApp, FailuresThatEndStartUp) {
    struct Case {
        const char* name;
        std::function<void(testing::FakeWorld&)> arrange;
        const char* code;
    };
    const Case cases[] = {
        {"data folder is a file",
         [](testing::FakeWorld& w) {
             std::filesystem::create_directories(w.dir / "local");
             std::ofstream(w.dir / "local" / "com.vornic-app.desktop") << "in the way";
         },
         "io"},
        {"no local folder", [](testing::FakeWorld& w) { w.folders.errors["local"] = "no known folder"; }, "internal"},
        {"no roaming folder", [](testing::FakeWorld& w) { w.folders.errors["roaming"] = "no known folder"; },
         "internal"},
        {"tray", [](testing::FakeWorld& w) { w.shell.fail_ops.insert("build_tray"); }, "internal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeWorld world;
        c.arrange(world);
        auto state = setup_app(world.services());
        ASSERT_FALSE(state);
        EXPECT_EQ(state.error().code(), c.code);
        EXPECT_TRUE(world.log.sink->matching("Vornic started").empty());
        if (std::string(c.name) != "tray") {
            EXPECT_FALSE(world.shell.tray);
        }
    }
}

}  // namespace
}  // namespace vornic
