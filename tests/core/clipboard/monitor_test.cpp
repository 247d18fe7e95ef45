// The clipboard threads as start-up starts them: through the Threads seam, on threads the test runs.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "clipboard/clipboard_monitor.hpp"
#include "fakes/test_app.hpp"
#include "history/history_queries.hpp"
#include "history/history_store.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

using namespace std::chrono_literals;

struct Monitor : ::testing::Test {
    testing::FakeWorld world;
    std::unique_ptr<AppState> state = world.make_state_with_history();

    void SetUp() override { ASSERT_TRUE(state); }
    // Waits, with a generous bound against a hang, until the ingest thread has named itself: from then on
    // it only waits on its channel.
    bool ingest_thread_waiting() { return world.threads.wait_for_names(1, 30s); }
};

TEST_F(Monitor, RecordsWhatTheWatcherSeesAndEndsWhenTheStateGoesAway) {
    start_clipboard_monitor(*state);
    ASSERT_EQ(world.threads.spawned, std::vector<std::string>{"clipboard-ingest"});
    std::thread ingest(world.threads.take_next());
    ASSERT_TRUE(ingest_thread_waiting());
    EXPECT_EQ(world.threads.names, std::vector<std::string>{"clipboard-ingest"});

    world.clipboard.text = "seen by the watcher";
    world.watcher.send({"editor", false});
    ASSERT_TRUE(world.shell.wait_for_events(1, 30s));
    ASSERT_EQ(world.shell.events_snapshot().size(), 1u);
    EXPECT_EQ((*history_list(*state->history, std::nullopt, 0, 10))[0]["preview"], "seen by the watcher");

    // The loop waits for the next update; the state's end closes its channel and so ends the thread.
    auto ended = std::async(std::launch::async, [&ingest] { ingest.join(); });
    state.reset();
    EXPECT_EQ(ended.wait_for(30s), std::future_status::ready) << "the ingest thread outlived its state";
    // A late update from the watcher goes nowhere.
    world.watcher.send({"editor", false});
}

TEST_F(Monitor, WatcherThatCannotStartIsLoggedAndTheRestRuns) {
    world.watcher.start_error = "XFixes is missing";
    start_clipboard_monitor(*state);
    EXPECT_EQ(world.log.sink
                  ->matching("[ERROR][vornic_lib::platform::x11] could not start clipboard watcher: XFixes is missing")
                  .size(),
              1u);
    EXPECT_EQ(world.threads.pending(), 1u);
}

TEST_F(Monitor, IngestThreadThatCannotStartIsLoggedAndUpdatesAreDropped) {
    world.threads.spawn_error = "Resource temporarily unavailable";
    start_clipboard_monitor(*state);
    EXPECT_EQ(world.log.sink
                  ->matching("[ERROR][vornic_lib::clipboard] could not start clipboard ingest thread: Resource "
                             "temporarily unavailable")
                  .size(),
              1u);
    EXPECT_EQ(world.threads.pending(), 0u);
    // The watcher still delivers; nothing takes the updates, and nothing keeps them either.
    world.clipboard.text = "never recorded";
    for (int i = 0; i < 1000; ++i)
        world.watcher.send({"editor", false});
    EXPECT_EQ(world.clipboard.reads, 0);
    EXPECT_TRUE(history_list(*state->history, std::nullopt, 0, 10)->empty());
}

TEST_F(Monitor, ASecondStartIsRefused) {
    start_clipboard_monitor(*state);
    start_clipboard_monitor(*state);
    EXPECT_EQ(world.threads.spawned, std::vector<std::string>{"clipboard-ingest"});
    EXPECT_EQ(world.log.sink->matching("[WARN][vornic_lib::platform::x11] clipboard watcher already started").size(),
              1u);
}

}  // namespace
}  // namespace vornic
