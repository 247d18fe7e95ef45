#include <gtest/gtest.h>

#include <future>

#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "fakes/test_app.hpp"
#include "history/history_store.hpp"
#include "history/record_clip.hpp"

namespace vornic {
namespace {

// The history commands as a page calls them: through the full command table, on a real store.
struct HistoryCommandsTest : ::testing::Test {
    testing::FakeWorld world;
    std::unique_ptr<AppState> state;
    std::unique_ptr<Dispatcher> dispatcher;

    void SetUp() override {
        auto store = open_history_store(world.dir / "data");
        ASSERT_TRUE(store);
        state = world.make_state({}, *store);
        dispatcher = std::make_unique<Dispatcher>(world.executor);
        register_all_commands(*dispatcher, *state);
    }
    std::string call(const std::string& name, const std::string& args) {
        std::promise<Reply> p;
        auto f = p.get_future();
        dispatcher->dispatch(Call{name, Json::parse(args), {}, "popup"}, [&p](Reply r) { p.set_value(std::move(r)); });
        return f.get().to_wire();
    }
    int64_t record(const std::string& text, std::optional<std::string> source = std::nullopt) {
        auto r = record_clip(*state->history, world.clock, ClipText{text}, source, 100);
        EXPECT_TRUE(r);
        world.clock.advance(1);
        return r->id;
    }
};

TEST_F(HistoryCommandsTest, EveryCommandAnswersOnTheWire) {
    int64_t a = record("first");
    int64_t b = record("second");
    std::string ids = "\"id\":" + std::to_string(a);

    EXPECT_EQ(call("history_get_text", "{" + ids + "}"), R"({"ok":"first"})");
    EXPECT_EQ(call("history_set_pinned", "{" + ids + ",\"pinned\":true}"), R"({"ok":null})");
    Json listed = Json::parse(call("history_list", R"({"query":null,"offset":0,"limit":10})"))["ok"];
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["id"], a);  // pinned first
    EXPECT_EQ(listed[0]["pinned"], true);
    Json found = Json::parse(call("history_list", R"({"query":"SEC","offset":0,"limit":10})"))["ok"];
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["preview"], "second");
    EXPECT_EQ(call("history_delete", "{\"id\":" + std::to_string(b) + "}"), R"({"ok":null})");
    EXPECT_EQ(call("history_clear", R"({"keepPinned":true})"), R"({"ok":null})");
    EXPECT_EQ(call("history_get_text", "{" + ids + "}"), R"({"ok":"first"})");

    auto events = world.shell.events_snapshot();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second["reason"], "cleared");
}

TEST_F(HistoryCommandsTest, UnknownIdsAnswerNotFound) {
    const std::string not_found = R"({"err":{"code":"not_found","message":"not found"}})";
    EXPECT_EQ(call("history_get_text", R"({"id":999})"), not_found);
    EXPECT_EQ(call("history_set_pinned", R"({"id":999,"pinned":false})"), not_found);
    EXPECT_EQ(call("history_delete", R"({"id":-5})"), not_found);
}

TEST_F(HistoryCommandsTest, BadArgumentsNeverReachTheStore) {
    record("x");
    for (const char* args : {R"({"query":null,"offset":0,"limit":-1})", R"({"query":null,"offset":0,"limit":"10"})",
                             R"({"query":5,"offset":0,"limit":10})"}) {
        std::string reply = call("history_list", args);
        EXPECT_EQ(reply.find("{\"ok\""), std::string::npos) << reply;
    }
    EXPECT_EQ(call("history_clear", R"({})").find("{\"ok\""), std::string::npos);
    EXPECT_TRUE(world.shell.events_snapshot().empty());
}

TEST_F(HistoryCommandsTest, SourcesAnswerAtMostTwentyNamesAndTakeNoArguments) {
    EXPECT_EQ(call("history_sources", "{}"), R"({"ok":[]})");
    for (int i = 0; i < 25; ++i)
        record("clip " + std::to_string(i), "app" + std::to_string(i));
    Json sources = Json::parse(call("history_sources", "null"))["ok"];
    ASSERT_EQ(sources.size(), 20u);
    EXPECT_EQ(sources[0], "app24");
    EXPECT_EQ(sources[19], "app5");
    for (const char* args : {"[]", "\"apps\"", "5"}) {
        std::string reply = call("history_sources", args);
        EXPECT_NE(reply.find("invalid args for command `history_sources`"), std::string::npos) << reply;
    }
}

}  // namespace
}  // namespace vornic
