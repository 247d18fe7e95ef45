/*
 * Runs the popup, settings and overlay window operations against a fake world whose shell records
 * each operation and fails those named in fail_ops. Tests either call the window functions
 * directly on the AppState or send a command through the Dispatcher with the label of the calling
 * window. Window events are injected through the shell, and their effects may land later: on an
 * executor worker for the popup's focus loss, or on the UI thread when the shell queues its work.
 * Such tests drain the workers or run the UI queue before they check the outcome.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>

#include "capture/capture_overlay.hpp"
#include "capture/capture_session.hpp"
#include "commands/dispatcher.hpp"
#include "commands/window_commands.hpp"
#include "fakes/drain_workers.hpp"
#include "fakes/test_app.hpp"
#include "print_geometry.hpp"
#include "windows/history_popup.hpp"
#include "windows/settings_window.hpp"
#include "windows/window_ops.hpp"

namespace vornic {
namespace {

using testing::FakeShell;
using testing::FakeWorld;

// Waits until every task handed to the executor's workers before this call has finished.
void drain_workers(Executor& executor) {
    testing::drain_two_threads([&](std::function<void()> task) { executor.spawn(std::move(task)); });
}

// GoogleTest builds a new fixture for each test, so recorded operations, failures and windows do
// not carry over from one test to the next.
class Windows : public ::testing::Test {
protected:
    // Makes the asynchronous dispatch synchronous by blocking until the reply arrives. The
    // callback refers to the promise on this stack frame, so the wait must come before the return;
    // a command that never replied would hang the test here.
    Reply call(const std::string& command, const std::string& window_label) {
        std::promise<Reply> reply;
        auto got = reply.get_future();
        dispatcher.dispatch(Call{command, Json::object(), {}, window_label},
                            [&reply](Reply r) { reply.set_value(std::move(r)); });
        return got.get();
    }
    // Entries have the form "operation:label", for example "destroy:popup", and pile up until a
    // test clears them.
    bool has_op(const std::string& op) {
        std::lock_guard lock(world.shell.mutex_);
        return std::find(world.shell.ops.begin(), world.shell.ops.end(), op) != world.shell.ops.end();
    }
    // Valid only while a popup exists, since at() throws for a missing label. An empty result
    // means that no position was set and the shell's own placement stands.
    std::optional<Point> popup_position() {
        std::lock_guard lock(world.shell.mutex_);
        return world.shell.windows.at("popup").position;
    }
    std::optional<WindowHandle> paste_target() { return state->paste_target.get(); }

    // The order of these members matters: state is made from world, and dispatcher uses both.
    // Members are destroyed in reverse, so the world outlives everything that refers to it.
    FakeWorld world;
    std::unique_ptr<AppState> state = world.make_state();
    Dispatcher dispatcher = [this] {
        Dispatcher d(world.executor);
        register_window_commands(d, *state);
        return d;
    }();
};

TEST_F(Windows, HistoryPopupTogglesAndRemembersTheForegroundWindow) {
    world.input.foreground = 0xAAA;
    ASSERT_TRUE(toggle_history_popup(*state));
    EXPECT_EQ(world.shell.windows.at("popup").kind, WindowKind::Popup);
    EXPECT_FALSE(world.shell.is_visible("popup")) << "shown only by its page";
    EXPECT_EQ(popup_position(), (Point{108, 108}));
    EXPECT_EQ(paste_target(), 0xAAAu);

    // The second press closes it and leaves the paste target alone.
    world.input.foreground = 0xBBB;
    ASSERT_TRUE(toggle_history_popup(*state));
    EXPECT_FALSE(world.shell.window_exists("popup"));
    EXPECT_EQ(paste_target(), 0xAAAu);

    // The third opens a fresh popup at the pointer's new place, for the window now in front.
    world.screens.pointer = Point{1900, 1000};
    ASSERT_TRUE(toggle_history_popup(*state));
    EXPECT_EQ(popup_position(), (Point{1540, 560}));
    EXPECT_EQ(paste_target(), 0xBBBu);
}

TEST_F(Windows, PasteTargetIsStoredBeforeThePopupExistsEvenWhenNull) {
    // An old target is planted and creation is made to fail. The target must still end up null,
    // which shows that it is stored even when no popup results and that a missing foreground
    // window overwrites the old value instead of keeping it.
    state->paste_target.set(0x42);
    world.input.foreground = std::nullopt;
    world.shell.fail_ops = {"create_window"};
    const auto opened = toggle_history_popup(*state);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), AppError::internal("create failed"));
    EXPECT_EQ(paste_target(), std::nullopt);
    EXPECT_FALSE(has_op("set_position:popup"));
}

TEST_F(Windows, PopupPlacementFollowsThePointersMonitor) {
    struct Case {
        const char* name;
        std::optional<Point> pointer;
        std::vector<Monitor> monitors;
        // An index into this row's monitors, not a fixed monitor: the same primary is 0 in one row
        // and 1 in another.
        std::optional<size_t> primary;
        std::optional<Point> expected;
    };
    // The whole monitor, its work area, then its scale. Placement uses the work area: the bottom
    // limit is 1040 - 480 = 560, not 1080 - 480 = 600.
    const Monitor primary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0};
    const Monitor left{{-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1040}, 1.0};
    const Monitor hidpi{{1920, 0, 2880, 1620}, {1920, 0, 2880, 1560}, 1.5};
    const Monitor unknown_scale{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, std::nullopt};
    const Case cases[] = {
        {"secondary monitor with negative x", Point{-100, 500}, {primary, left}, 0, Point{-380, 508}},
        {"150 % monitor", Point{4790, 1550}, {primary, hidpi}, 0, Point{4800 - 570, 1560 - 720}},
        {"no monitor at the point: the primary", Point{5000, 5000}, {left, primary}, 1, Point{1540, 560}},
        {"unknown scale counts as 100 %", Point{1900, 1000}, {unknown_scale}, 0, Point{1540, 560}},
        {"no monitor and no primary: shell's placement", Point{5000, 5000}, {primary}, std::nullopt, std::nullopt},
        {"pointer unknown: shell's placement", std::nullopt, {primary}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        world.screens.pointer = c.pointer;
        world.screens.monitors = c.monitors;
        world.screens.primary = c.primary;
        ASSERT_TRUE(toggle_history_popup(*state)) << c.name;
        EXPECT_EQ(popup_position(), c.expected) << c.name;
        // Without this the next row's toggle would close the open popup instead of placing a new
        // one.
        close_window(*state, "popup");
    }
}

TEST_F(Windows, FailingToPositionThePopupIsIgnored) {
    // For the popup a failed set_position still counts as success; for the overlay the same
    // failure is returned as an error.
    world.shell.fail_ops = {"set_position"};
    EXPECT_TRUE(toggle_history_popup(*state));
    EXPECT_TRUE(world.shell.window_exists("popup"));
}

TEST_F(Windows, PopupClosesOnFocusLossOnlyAfterItHadTheFocus) {
    ASSERT_TRUE(toggle_history_popup(*state));

    // Before its page is ready another window may take the focus; the popup stays.
    world.shell.send_window_event("popup", WindowEvent::FocusLost);
    // The focus loss is handled on a worker. Checking without the drain would pass here even if a
    // close were still on its way, and could fail further down because the close had not happened
    // yet.
    drain_workers(world.executor);
    EXPECT_TRUE(world.shell.window_exists("popup"));

    // The page calls window_ready: shown and focused.
    const Reply ready = call("window_ready", "popup");
    EXPECT_EQ(ready.kind, Reply::Kind::Ok);
    EXPECT_TRUE(ready.value.is_null());
    EXPECT_TRUE(world.shell.windows.at("popup").visible);
    EXPECT_TRUE(world.shell.windows.at("popup").focused);
    world.shell.send_window_event("popup", WindowEvent::FocusGained);

    world.shell.send_window_event("popup", WindowEvent::FocusLost);
    drain_workers(world.executor);
    EXPECT_FALSE(world.shell.window_exists("popup"));

    // A new popup has a flag of its own.
    ASSERT_TRUE(toggle_history_popup(*state));
    // Were the flag shared with the first popup, which did have the focus, this event would close
    // the new one before its page had shown it.
    world.shell.send_window_event("popup", WindowEvent::FocusLost);
    drain_workers(world.executor);
    EXPECT_TRUE(world.shell.window_exists("popup"));
}

TEST_F(Windows, WindowReadyShowsThenFocusesAndReportsTheFirstFailure) {
    ASSERT_TRUE(open_settings_window(*state));
    {
        world.shell.fail_ops = {"show"};
        const Reply r = call("window_ready", "settings");
        ASSERT_EQ(r.kind, Reply::Kind::Err);
        EXPECT_EQ(r.value, AppError::internal("show failed").payload());
        EXPECT_FALSE(has_op("focus:settings")) << "focus comes only after a successful show";
    }
    {
        // The assignment replaces the earlier entry, so show works again and focus alone fails.
        // The window stays visible: a failed focus does not undo the show.
        world.shell.fail_ops = {"focus"};
        const Reply r = call("window_ready", "settings");
        ASSERT_EQ(r.kind, Reply::Kind::Err);
        EXPECT_EQ(r.value, AppError::internal("focus failed").payload());
        EXPECT_TRUE(world.shell.windows.at("settings").visible);
    }
}

TEST_F(Windows, PopupCloseDestroysThePopupAndIsHarmlessWithoutOne) {
    Reply r = call("popup_close", "popup");
    EXPECT_EQ(r.kind, Reply::Kind::Ok);
    EXPECT_TRUE(r.value.is_null());
    // With no popup open, the shell is not even asked to destroy one, and the reply is still a
    // null Ok.
    EXPECT_FALSE(has_op("destroy:popup"));

    ASSERT_TRUE(toggle_history_popup(*state));
    ASSERT_TRUE(open_settings_window(*state));
    r = call("popup_close", "settings");  // whichever page calls, the popup goes
    EXPECT_EQ(r.kind, Reply::Kind::Ok);
    EXPECT_FALSE(world.shell.window_exists("popup"));
    EXPECT_TRUE(world.shell.window_exists("settings"));
}

TEST_F(Windows, SettingsWindowIsBroughtForwardInsteadOfDuplicated) {
    ASSERT_TRUE(open_settings_window(*state));
    EXPECT_EQ(world.shell.windows.at("settings").kind, WindowKind::Settings);
    EXPECT_FALSE(world.shell.windows.at("settings").visible);
    world.shell.windows.at("settings").minimised = true;
    // Clearing the log leaves only the steps of the second call, so comparing the whole list also
    // proves that no second window was created.
    world.shell.ops.clear();

    ASSERT_TRUE(open_settings_window(*state));
    const std::vector<std::string> expected = {"unminimise:settings", "show:settings", "focus:settings"};
    EXPECT_EQ(world.shell.ops, expected);
    EXPECT_FALSE(world.shell.windows.at("settings").minimised);

    // Each step is best-effort.
    world.shell.fail_ops = {"unminimise", "show", "focus"};
    world.shell.ops.clear();
    EXPECT_TRUE(open_settings_window(*state));
    // The fake records an operation even when it is told to fail it, so an unchanged list shows
    // that no failure stopped the later steps.
    EXPECT_EQ(world.shell.ops, expected);
}

TEST_F(Windows, SettingsWindowCreationFailureIsInternal) {
    world.shell.fail_ops = {"create_window"};
    const auto opened = open_settings_window(*state);
    ASSERT_FALSE(opened);
    // message() puts "internal error: " in front of the shell's own text, "create failed".
    EXPECT_EQ(opened.error().message(), "internal error: create failed");
}

TEST_F(Windows, OverlayCoversTheCapturedMonitorAndItsDestructionEndsTheSession) {
    ASSERT_TRUE(open_overlay_window(*state, -1920, -200, 2560, 1440));
    // A reference into the shell's window map, so it must not be used once the overlay is
    // destroyed below.
    const auto& overlay = world.shell.windows.at("overlay");
    EXPECT_EQ(overlay.kind, WindowKind::Overlay);
    EXPECT_FALSE(overlay.visible);
    EXPECT_EQ(overlay.position, (Point{-1920, -200}));
    EXPECT_EQ(overlay.inner_size, (std::pair<uint32_t, uint32_t>{2560, 1440}));

    { state->capture_session.replace(std::make_shared<CaptureSession>()); }
    // Destroyed by a path other than a cancel (the shell, the user): no session may stay behind.
    world.shell.destroy("overlay");
    // In the fake's default mode the destruction has been handled by the time destroy returns, so
    // no run_ui is needed.
    EXPECT_EQ(state->capture_session.current(), nullptr);
}

// Window events arrive on the UI thread; until it runs, destroying the overlay from elsewhere has not
// yet ended the capture.
TEST_F(Windows, OverlayDestructionEndsTheSessionWhenTheUiThreadDeliversIt) {
    // In this mode the shell holds its events until run_ui is called, which lets the test look at
    // the state between the destruction and its delivery.
    world.shell.ui = FakeShell::Ui::Queued;
    ASSERT_TRUE(open_overlay_window(*state, 0, 0, 10, 10));
    { state->capture_session.replace(std::make_shared<CaptureSession>()); }
    world.shell.destroy("overlay");
    { EXPECT_NE(state->capture_session.current(), nullptr); }
    // Exactly one piece of work was waiting, the overlay's destruction; running it is what ends
    // the session.
    EXPECT_EQ(world.shell.run_ui(), 1u);
    EXPECT_EQ(state->capture_session.current(), nullptr);
}

TEST_F(Windows, OverlayFailuresAreInternalWithTheShellsText) {
    for (const std::string op : {"create_window", "set_position", "set_inner_size"}) {
        // A failure after creation can leave an overlay behind. Emptying the map directly lets
        // each round start without one.
        world.shell.windows.clear();
        world.shell.fail_ops = {op};
        const auto opened = open_overlay_window(*state, 0, 0, 1920, 1080);
        ASSERT_FALSE(opened) << op;
        EXPECT_EQ(opened.error().kind(), AppError::Kind::Internal) << op;
        // The wording differs from one operation to the next, so only the part they share is
        // checked.
        EXPECT_NE(opened.error().detail().find("failed"), std::string::npos) << op;
    }
}

TEST_F(Windows, CloseWindowOnlyDestroysAnExistingWindow) {
    // Closing a missing window does nothing, and no destroy reaches the shell.
    close_window(*state, "overlay");
    EXPECT_FALSE(has_op("destroy:overlay"));
    ASSERT_TRUE(open_settings_window(*state));
    close_window(*state, "settings");
    EXPECT_FALSE(world.shell.window_exists("settings"));
}

}  // namespace
}  // namespace vornic
