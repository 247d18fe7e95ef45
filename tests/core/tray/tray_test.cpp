#include <gtest/gtest.h>

#include "fakes/test_app.hpp"
#include "history/history_queries.hpp"
#include "history/history_store.hpp"
#include "history/record_clip.hpp"
#include "runtime/app_state.hpp"
#include "tray/tray.hpp"

namespace vornic {
namespace {

TEST(Tray, MenuModel) {
    const TrayMenu menu = tray_menu();
    EXPECT_EQ(menu.tooltip, "Vornic by Lanternfox");
    std::vector<std::string> rows;
    // Each item is flattened to id|kind|label|mark, so one comparison covers order, texts and
    // check marks. Items of kind 2 have neither id nor label and give "|2||".
    for (const auto& item : menu.items)
        rows.push_back(item.id + "|" + std::to_string(int(item.kind)) + "|" + item.label + "|" +
                       (item.checked ? "x" : ""));
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "history|0|Buka history|",
                        "region|0|Screenshot area|",
                        "fullscreen|0|Screenshot fullscreen|",
                        "|2||",
                        "pause|1|Jeda rekam clipboard|",
                        "clear|0|Hapus history (kecuali yang di-pin)|",
                        "settings|0|Settings|",
                        "|2||",
                        "quit|0|Keluar|",
                    }));
}

struct TrayClicks : ::testing::Test {
    // Declared before state, so it is destroyed after the state that was made from it.
    testing::FakeWorld world;
    std::unique_ptr<AppState> state;
    void SetUp() override {
        auto store = open_history_store(world.dir / "data");
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // valid state and a built tray.
        ASSERT_TRUE(store);
        state = world.make_state(Settings{}, *store);
        ASSERT_TRUE(build_tray(*state));
    }
    void click(const std::string& id, bool checked = false) { world.shell.tray_click(id, checked); }
};

TEST_F(TrayClicks, PauseFollowsTheCheckMark) {
    click("pause", true);
    EXPECT_TRUE(state->paused);
    click("pause", false);
    EXPECT_FALSE(state->paused);
}

TEST_F(TrayClicks, ClearKeepsPinnedAndAnnouncesEvenOnFailure) {
    auto a = record_clip(*state->history, world.clock, ClipText{"a"}, std::nullopt, 500);
    // Lets b be recorded at a later clock reading than a.
    world.clock.advance(1);
    ASSERT_TRUE(record_clip(*state->history, world.clock, ClipText{"b"}, std::nullopt, 500));
    ASSERT_TRUE(history_set_pinned(*state->history, a->id, true));
    click("clear");
    auto list = *history_list(*state->history, std::nullopt, 0, 200);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["id"], a->id);
    ASSERT_EQ(world.shell.events_snapshot().size(), 1u);
    EXPECT_EQ(world.shell.events_snapshot()[0].second.dump(), R"({"reason":"cleared"})");

    // With the database gone the event still goes out, after an Error line.
    state->history->with_db([](SqliteDb& db) { return db.exec("DROP TABLE clips"); });
    click("clear");
    EXPECT_EQ(world.shell.events_snapshot().size(), 2u);
    EXPECT_EQ(world.log.sink->matching("[ERROR][vornic_lib::tray] clear history failed: database error: ").size(), 1u);
}

TEST_F(TrayClicks, SettingsQuitAndUnknown) {
    click("settings");
    EXPECT_TRUE(world.shell.window_exists("settings"));
    click("settings");  // brought forward, not created twice
    EXPECT_EQ(std::count(world.shell.ops.begin(), world.shell.ops.end(), "create_window:settings"), 1);

    world.shell.windows.erase("settings");
    world.shell.fail_ops.insert("create_window");
    click("settings");
    EXPECT_EQ(world.log.sink->matching("[ERROR][vornic_lib::tray] open settings failed: internal error: ").size(), 1u);

    click("Quit");  // identifiers compare exactly
    EXPECT_TRUE(world.shell.exit_codes.empty());
    EXPECT_TRUE(world.log.sink->matching("quit").empty());
    click("quit");
    EXPECT_EQ(world.shell.exit_codes, std::vector<int>{0});
    EXPECT_EQ(world.log.sink->matching("[INFO][vornic_lib::tray] quit chosen in the tray menu").size(), 1u);
}

// Does without the TrayClicks fixture, whose SetUp requires build_tray to succeed before a failure
// could be injected.
TEST(TrayBuild, ShellFailureIsAnError) {
    testing::FakeWorld world;
    auto state = world.make_state();
    world.shell.fail_ops.insert("build_tray");
    EXPECT_FALSE(build_tray(*state));
}

}  // namespace
}  // namespace vornic
