// Shortcut presses start their action on a thread of its own, through the Threads seam.
#include <gtest/gtest.h>

#include "capture/capture_session.hpp"
#include "fakes/test_app.hpp"
#include "runtime/app_state.hpp"
#include "shortcuts/apply_shortcuts.hpp"
#include "shortcuts/spawn_action.hpp"

namespace vornic {
namespace {

struct Actions : ::testing::Test {
    testing::FakeWorld world;
    // Built from world, so it must be declared after it: members are initialised in order and
    // destroyed in reverse.
    std::unique_ptr<AppState> state = world.make_state();
    // Registers the default combinations, without which the presses in the tests would reach no
    // handler.
    void SetUp() override { ASSERT_TRUE(apply_shortcuts(*state, state->settings.snapshot().shortcuts)); }
};

TEST_F(Actions, APressStartsTheActionOnItsOwnThreadAndAReleaseDoesNothing) {
    world.hotkeys.press("Ctrl+Alt+V", HotkeyState::Released);
    EXPECT_EQ(world.threads.pending(), 0u);

    world.hotkeys.press("Ctrl+Alt+V");
    EXPECT_EQ(world.threads.spawned, std::vector<std::string>{"action"});
    EXPECT_FALSE(world.shell.window_exists("popup")) << "the press only starts the thread";
    // The fake thread runs only when told to, which lets the test look at the state between the
    // press and the action.
    ASSERT_TRUE(world.threads.run_next());
    EXPECT_EQ(world.threads.names, std::vector<std::string>{"action"});
    EXPECT_TRUE(world.shell.window_exists("popup"));

    world.hotkeys.press("Ctrl+Alt+A");
    ASSERT_TRUE(world.threads.run_next());
    ASSERT_TRUE(state->capture_session.current());
    EXPECT_EQ(state->capture_session.current()->mode, CaptureMode::Region);
}

// An action can fail at two points, when its thread is started and while it runs. Each failure
// must leave exactly one error line, with its own wording.
TEST_F(Actions, FailuresAreLogged) {
    world.threads.spawn_error = "Resource temporarily unavailable";
    world.hotkeys.press("Ctrl+Alt+F");
    EXPECT_EQ(world.log.sink
                  ->matching("[ERROR][vornic_lib::shortcuts] could not start action thread: Resource temporarily "
                             "unavailable")
                  .size(),
              1u);
    EXPECT_EQ(world.threads.pending(), 0u);

    // The thread error has to go first, otherwise the second press would never get as far as the
    // grabber.
    world.threads.spawn_error.reset();
    world.grabber.error = "BitBlt failed";
    world.hotkeys.press("Ctrl+Alt+F");
    ASSERT_TRUE(world.threads.run_next());
    EXPECT_EQ(
        world.log.sink->matching("[ERROR][vornic_lib::shortcuts] action failed: capture failed: BitBlt failed").size(),
        1u);
}

}  // namespace
}  // namespace vornic
