/*
 * Checks what the overlay watchdog does after its six seconds: it cancels the capture if the
 * session it was started for is still current and the overlay is not visible, and otherwise leaves
 * session and window alone. The first two tests call watch_overlay directly with a prepared
 * session slot; the last two go through start_capture, which asks the fake threads to spawn it.
 * The wait passes on a fake clock, so no test really sleeps.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "capture/cancel_capture.hpp"
#include "capture/capture_overlay.hpp"
#include "capture/start_capture.hpp"
#include "fakes/capture_fixture.hpp"
#include "windows/window_ops.hpp"

namespace vornic::testing {
namespace {

constexpr const char* kWarning = "overlay never became visible, cancelling capture session";

// The smallest session that is consistent in itself: one opaque pixel of four bytes, with a width
// and height that match the frame. The tests tell sessions apart by id.
std::shared_ptr<CaptureSession> make_session(const std::string& id) {
    auto s = std::make_shared<CaptureSession>();
    s->id = id;
    s->mode = CaptureMode::Region;
    s->frame = std::make_shared<const RgbaImage>(RgbaImage{1, 1, {0, 0, 0, 255}});
    s->width = s->height = 1;
    return s;
}

// The watchdog's wake-up, run on the test thread with the fake clock: what it finds after six
// seconds decides whether it cancels.
TEST(OverlayWatchdog, CancelsOnlyItsOwnSessionWhoseOverlayNeverShowed) {
    const std::string own = "11111111-1111-4111-8111-111111111111";
    const std::string other = "22222222-2222-4222-8222-222222222222";
    struct Case {
        const char* name;
        std::optional<std::string> current;  // the session in the slot when the watchdog wakes
        bool overlay_exists;
        bool overlay_visible;
        bool cancels;
    };
    // Visibility counts only for the watchdog's own session; with an empty slot or another id,
    // even a hidden overlay is left alone. The last case appends one character to the id, so a
    // comparison of just the first 36 would cancel a session that is not its own.
    const Case cases[] = {
        {"own session, overlay still hidden", own, true, false, true},
        {"own session, overlay missing", own, false, false, true},
        {"own session, overlay visible", own, true, true, false},
        {"committed or cancelled: no session", std::nullopt, false, false, false},
        {"committed, new overlay hidden", std::nullopt, true, false, false},
        {"replaced by another session, its overlay hidden", other, true, false, false},
        {"own id with another length", own + "0", true, false, false},
    };
    for (const auto& c : cases) {
        FakeWorld w;
        auto state = w.make_state();
        if (c.current) state->capture_session.replace(make_session(*c.current));
        // The window opens hidden, so a case with a visible overlay needs the extra show.
        if (c.overlay_exists) {
            ASSERT_TRUE(open_overlay_window(*state, 0, 0, 1, 1));
            if (c.overlay_visible) w.shell.show("overlay");
        }
        // The fake sleeper moves the fake clock, so the difference proves that the watchdog waited
        // exactly once and for the full 6000 ms.
        const int64_t before = w.clock.mono_ms();

        watch_overlay(*state, own);

        EXPECT_EQ(w.sleeper.sleeps(), std::vector<int64_t>{6000}) << c.name;
        EXPECT_EQ(w.clock.mono_ms() - before, 6000) << c.name;
        // The slot is empty afterwards for either of two reasons: the watchdog cancelled, or the
        // case began without a session.
        EXPECT_EQ(state->capture_session.current() == nullptr, c.cancels || !c.current) << c.name;
        EXPECT_EQ(w.shell.window_exists("overlay"), c.overlay_exists && !c.cancels) << c.name;
        EXPECT_EQ(w.log.sink->matching(kWarning).size(), c.cancels ? 1u : 0u) << c.name;
        if (c.cancels) {
            const auto line = w.log.sink->matching(kWarning).front();
            EXPECT_NE(line.find("[WARN][vornic_lib::capture]"), std::string::npos) << line;
        }
    }
}

TEST(OverlayWatchdog, LeavesASessionThatWasReplacedWhileTheShellAnswered) {
    // The session changes between the id check and the cancel; the new one must survive.
    class SwappingShell : public FakeShell {
    public:
        bool is_visible(const std::string& label) override {
            if (on_query) on_query();
            return FakeShell::is_visible(label);
        }
        std::function<void()> on_query;
    } shell;
    FakeWorld w;
    auto state = std::make_unique<AppState>(
        Services{w.clock, w.sleeper, shell, w.clipboard, w.clipboard, w.watcher, w.input, w.hotkeys, w.autostart,
                 w.screens, w.grabber, w.folders, w.launcher, w.random, w.threads, w.log.logger, w.executor, "linux"},
        nullptr, w.dir / "s.json", w.dir / "data", Settings{});
    const std::string own = "11111111-1111-4111-8111-111111111111";
    state->capture_session.replace(make_session(own));
    ASSERT_TRUE(open_overlay_window(*state, 0, 0, 1, 1));
    auto replacement = make_session("33333333-3333-4333-8333-333333333333");
    // Set only after the overlay is open, so the swap cannot happen before watch_overlay runs. The
    // id therefore matches at first and no longer does when the cancel is due, which means the
    // cancel has to compare it again.
    shell.on_query = [&] { state->capture_session.replace(replacement); };

    watch_overlay(*state, own);

    // Compares pointers, so the very session put in by the hook must still be there. The window
    // must survive too, since it now belongs to that session.
    EXPECT_EQ(state->capture_session.current(), replacement);
    EXPECT_TRUE(shell.window_exists("overlay"));
    EXPECT_TRUE(w.log.sink->matching(kWarning).empty());
}

// The watchdog thread a capture starts, run by the test on its own thread with a sleeper that returns
// at once: the page never called window_ready, so the capture is abandoned.
TEST(OverlayWatchdog, StartedByACaptureAbandonsAnOverlayThatNeverShows) {
    FakeWorld w;
    auto state = w.make_state();
    ASSERT_TRUE(start_capture(*state, CaptureMode::Region));
    EXPECT_EQ(w.threads.spawned, std::vector<std::string>{"capture-watchdog"});
    // Nothing has shown the overlay since the start, so the body finds it hidden and cancels.
    ASSERT_TRUE(w.threads.run_next());

    ASSERT_EQ(w.log.sink->matching(kWarning).size(), 1u);
    EXPECT_EQ(w.sleeper.sleeps(), std::vector<int64_t>{6000});
    EXPECT_EQ(state->capture_session.current(), nullptr);
    EXPECT_FALSE(w.shell.window_exists("overlay"));
}

TEST(OverlayWatchdog, AWatchdogThatCannotStartIsLoggedAndTheCaptureGoesOn) {
    FakeWorld w;
    auto state = w.make_state();
    // Makes the spawn fail. The start still succeeds, because the watchdog only guards against an
    // overlay that never appears and the capture can go on without it.
    w.threads.spawn_error = "Resource temporarily unavailable";
    ASSERT_TRUE(start_capture(*state, CaptureMode::Region));
    EXPECT_EQ(w.log.sink
                  ->matching("[WARN][vornic_lib::capture] could not start the overlay watchdog: Resource temporarily "
                             "unavailable")
                  .size(),
              1u);
    EXPECT_NE(state->capture_session.current(), nullptr);
}

}  // namespace
}  // namespace vornic::testing
