#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "fakes/test_app.hpp"

namespace vornic {
namespace {

// The overlay's key panel shows on its first three openings; the count is the core's, in the data folder.
struct KeyPanelTest : ::testing::Test {
    testing::FakeWorld world;

    std::filesystem::path count_file() { return world.dir / "local/com.vornic-app.desktop/key-panel-shown"; }
    // Openings of the overlay in one run of the program (a fresh state over the same folders).
    std::vector<bool> openings(int n) {
        auto state = world.make_state();
        Dispatcher dispatcher(world.executor);
        register_all_commands(dispatcher, *state);
        std::vector<bool> shown;
        for (int i = 0; i < n; ++i) {
            std::promise<Reply> p;
            auto f = p.get_future();
            dispatcher.dispatch(Call{"overlay_key_panel", Json::object(), {}, "overlay"},
                                [&p](Reply r) { p.set_value(std::move(r)); });
            Reply r = f.get();
            EXPECT_EQ(r.kind, Reply::Kind::Ok) << r.to_wire();
            shown.push_back(r.value.is_boolean() && r.value.get<bool>());
        }
        return shown;
    }
    void write_count(const std::string& text) {
        std::filesystem::create_directories(count_file().parent_path());
        std::ofstream(count_file(), std::ios::binary) << text;
    }
};

TEST_F(KeyPanelTest, ThreeOpeningsShowItAcrossRestarts) {
    std::filesystem::create_directories(count_file().parent_path());
    EXPECT_EQ(openings(2), (std::vector<bool>{true, true}));
    // A restart (and with it a new web profile) goes on counting.
    EXPECT_EQ(openings(3), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(openings(1), std::vector<bool>{false});
}

TEST_F(KeyPanelTest, ACountThatIsNoNumberCountsAsNoneShown) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<bool> want;
    };
    const Case cases[] = {
        {"two shown already", "2", {true, false}},        {"a line end after the count", "1\n", {true, true, false}},
        {"no number", "x", {true, true, true, false}},    {"a negative count", "-4", {true, true, true, false}},
        {"an empty file", "", {true, true, true, false}}, {"a count past the openings", "99", {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_count(c.text);
        EXPECT_EQ(openings(int(c.want.size())), c.want);
    }
}

TEST_F(KeyPanelTest, ACountThatCannotBeKeptStillShowsThePanelAndIsLogged) {
    // The data folder is not there at all: nothing can be written into it.
    EXPECT_EQ(openings(4), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(world.log.sink->matching("[WARN][vornic_lib::capture] could not keep the key panel's count: ").size(),
              4u);
}

}  // namespace
}  // namespace vornic
