#include <gtest/gtest.h>

#include <future>

#include "clipboard/ingest.hpp"
#include "clipboard/self_write.hpp"
#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "fakes/scripted_source.hpp"
#include "fakes/test_app.hpp"
#include "history/clip_hash.hpp"
#include "history/history_store.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

// A copy left out for its size is told once, through the command the popup asks when it opens.
struct SkippedCopyTest : ::testing::Test {
    testing::FakeWorld world;
    std::unique_ptr<AppState> state;
    testing::ScriptedSource source{world.clock};
    std::unique_ptr<Dispatcher> dispatcher;

    void SetUp() override {
        auto store = open_history_store(world.dir / "data");
        ASSERT_TRUE(store) << store.error().message();
        state = world.make_state(Settings{}, *store);
        state->settings.update([](Settings& s) {
            s.history.max_text_bytes = 1024;
            s.history.max_image_bytes = 1048576;
        });
        dispatcher = std::make_unique<Dispatcher>(world.executor);
        register_all_commands(*dispatcher, *state);
        world.clock.set_wall(1'800'000'000'000);
    }
    void copy(std::optional<std::string> app = "mousepad", bool is_private = false) {
        source.event({app, is_private}).quiet();
        run_clipboard_ingest(source, *state);
        world.clipboard.clear();
    }
    Json told() {
        std::promise<Reply> p;
        auto f = p.get_future();
        dispatcher->dispatch(Call{"history_skipped", Json::object(), {}, "popup"},
                             [&p](Reply r) { p.set_value(std::move(r)); });
        return Json::parse(f.get().to_wire());
    }
};

TEST_F(SkippedCopyTest, EachKindOfCopyOverItsLimitIsToldOnceWithItsSizeLimitAndTime) {
    struct Case {
        const char* what;
        std::function<void(testing::FakeClipboard&)> offer;
        const char* kind;
        uint64_t size, limit;
    };
    const Case cases[] = {
        {"a text one byte over", [](testing::FakeClipboard& c) { c.text = std::string(1025, 'x'); }, "text", 1025,
         1024},
        {"a file list stored as 12001 bytes",
         [](testing::FakeClipboard& c) { c.files = std::vector<std::string>(1000, "/home/u/b"); }, "files", 12001,
         1024},
        {"an image of 1024x1024 pixels and one row more",
         [](testing::FakeClipboard& c) {
             c.image = RgbaImage{1024, 1025, std::vector<uint8_t>(1024 * 1025 * 4, 9)};
         },
         "image", 4198400, 1048576},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.offer(world.clipboard);
        copy();
        // The time is the skip's: after the burst's quiet window, which the fake clock lets pass.
        const Json want = {
            {"ok", {{"kind", c.kind}, {"size", c.size}, {"limit", c.limit}, {"at", world.clock.now_ms()}}}};
        EXPECT_EQ(told().dump(), want.dump());
        EXPECT_EQ(told().dump(), R"({"ok":null})") << "told once";
        world.clock.advance(60'000);
    }
}

TEST_F(SkippedCopyTest, OnlyTheNewestSkipIsToldAndCopiesThatAreNotSkippedForSizeTellNothing) {
    world.clipboard.text = std::string(2000, 'a');
    copy();
    world.clock.advance(5000);
    world.clipboard.text = std::string(3000, 'b');
    copy();
    const int64_t newest = world.clock.now_ms();
    // Recorded, private, ignored or the program's own: none of them is a skip for size.
    world.clipboard.text = std::string(1024, 'c');  // at the limit: recorded
    copy();
    world.clipboard.text = std::string(5000, 'd');
    copy("keepassxc", true);
    state->settings.update([](Settings& s) { s.history.ignored_apps = {"gimp"}; });
    world.clipboard.text = std::string(5000, 'e');
    copy("gimp-2.10");
    const Json want = {{"ok", {{"kind", "text"}, {"size", 3000}, {"limit", 1024}, {"at", newest}}}};
    EXPECT_EQ(told().dump(), want.dump());

    // A clip kept before its limit was lowered, put back by the program itself, is no copy of the user's.
    const std::string kept(4000, 'k');
    mark_self_write(*state, clip_hash_text(kept), false);
    world.clipboard.text = kept;
    copy();
    EXPECT_EQ(told().dump(), R"({"ok":null})");
    EXPECT_EQ(world.log.sink->matching("text clip of 4000 bytes exceeds limit, skipped").size(), 1u) << "still logged";
}

}  // namespace
}  // namespace vornic
