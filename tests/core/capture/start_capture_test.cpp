/*
 * Drives start_capture and cancel_capture against fake screens, grabber, shell and threads, then
 * reads back the session slot, the overlay window and what the fakes recorded. A start that
 * succeeds leaves a session holding the frozen frame, a hidden window labelled "overlay" and a
 * spawned watchdog; a start that fails must leave no session and no watchdog. The later tests
 * follow the frame's pixel memory from one capture to the next, so the order in which they cancel,
 * let go of a shared frame and start again decides the result.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "capture/cancel_capture.hpp"
#include "capture/frame_memory.hpp"
#include "capture/start_capture.hpp"
#include "fakes/capture_fixture.hpp"

namespace vornic::testing {
namespace {

class StartCapture : public CaptureTest {};

// The second monitor spans x 640 to 1600 and y -200 to 340, so the pointer at (700, -10) lies in
// it and above the primary, whose rows begin at 0. The negative origin has to survive all the way
// into the session and the window position.
TEST_F(StartCapture, FreezesTheMonitorUnderThePointerAndOpensTheOverlayOverIt) {
    const Monitor primary{{0, 0, 640, 400}, {0, 0, 640, 370}, 1.0};
    const Monitor second{{640, -200, 960, 540}, {640, -200, 960, 500}, 1.5};
    world.screens.monitors = {primary, second};
    world.screens.pointer = Point{700, -10};
    world.grabber.alpha = 0;

    ASSERT_TRUE(start(CaptureMode::Region));

    const auto s = session();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->mode, CaptureMode::Region);
    EXPECT_EQ(s->x, 640);
    EXPECT_EQ(s->y, -200);
    EXPECT_EQ(s->width, 960u);
    EXPECT_EQ(s->height, 540u);
    EXPECT_EQ(s->scale_factor, 1.5);
    ASSERT_TRUE(s->frame);
    EXPECT_EQ(s->frame->width, 960u);
    EXPECT_EQ(s->frame->height, 540u);
    // The grab takes the first rectangle with all 540 rows, not the second one, which has only
    // 500.
    EXPECT_EQ(world.grabber.grabs, std::vector<Rect>{second.rect});

    // The window gets the monitor's own numbers, not divided by the scale factor of 1.5: the width
    // stays 960 and does not become 640. It also stays hidden at this point, since start_capture
    // opens it without showing it.
    const auto& overlay = world.shell.windows.at("overlay");
    EXPECT_FALSE(overlay.visible);
    EXPECT_EQ(overlay.position, (Point{640, -200}));
    EXPECT_EQ(overlay.inner_size, (std::pair<uint32_t, uint32_t>{960, 540}));

    // A watchdog now waits six seconds for the overlay to show itself, on a thread of its own.
    EXPECT_EQ(world.threads.spawned, std::vector<std::string>{"capture-watchdog"});
    // The overlay has to be visible before the watchdog body runs. In the other order the watchdog
    // would find it hidden after its wait and cancel the session that the last check expects to be
    // unchanged.
    world.shell.show("overlay");
    ASSERT_TRUE(world.threads.run_next());
    EXPECT_EQ(world.threads.names, std::vector<std::string>{"capture-watchdog"});
    EXPECT_EQ(world.sleeper.sleeps(), std::vector<int64_t>{6000});
    EXPECT_EQ(session(), s) << "the overlay showed itself in time";
}

TEST_F(StartCapture, SecondPressCancelsWhateverTheModesAndAThirdStartsAfresh) {
    ASSERT_TRUE(start(CaptureMode::Region));
    const std::string first_id = session()->id;

    // A press that finds a session cancels it and still reports success, so a true result does not
    // prove that a capture is on the screen; only the session slot tells.
    ASSERT_TRUE(start(CaptureMode::Fullscreen));
    EXPECT_EQ(session(), nullptr) << "the full-screen press cancels; it does not switch the mode";
    EXPECT_FALSE(world.shell.window_exists("overlay"));
    EXPECT_EQ(world.grabber.grabs.size(), 1u) << "no grab for the cancelling press";

    ASSERT_TRUE(start(CaptureMode::Region));
    ASSERT_TRUE(session());
    EXPECT_NE(session()->id, first_id);
    EXPECT_TRUE(world.shell.window_exists("overlay"));
    EXPECT_EQ(world.grabber.grabs.size(), 2u);
}

TEST_F(StartCapture, SessionIdsAreVersion4UuidText) {
    // Fills all 16 bytes with one value, which makes the id predictable apart from the bits that
    // version 4 fixes. With 0x5A, byte 6 becomes 0x4A and byte 8 becomes 0x9A.
    class FixedRandom : public Random {
    public:
        explicit FixedRandom(uint8_t b) : b_(b) {}
        std::array<uint8_t, 16> bytes16() override {
            std::array<uint8_t, 16> a;
            a.fill(b_);
            return a;
        }
        uint8_t b_;
    };
    FixedRandom zeros(0x00), ones(0xFF), mixed(0x5A);
    std::vector<std::string> ids;
    // Each fixed source gets an AppState of its own, so no earlier session turns the next start
    // into a cancel.
    for (Random* random : std::initializer_list<Random*>{&zeros, &ones, &mixed}) {
        auto st = make_state(*random);
        ASSERT_TRUE(start(*st, CaptureMode::Region));
        ids.push_back(st->capture_session.current()->id);
        // The three states share one shell, so the overlay of the last start is taken out by hand
        // before the next one opens a window under the same label.
        world.shell.windows.clear();
    }
    // Here the state is shared, so each round must cancel before the next start; otherwise every
    // second press would only cancel and leave no session to read an id from.
    for (int i = 0; i < 8; ++i) {  // the counting fake: a different id every time
        ASSERT_TRUE(start(CaptureMode::Region));
        ids.push_back(session()->id);
        cancel_capture(*state);
    }
    for (const auto& id : ids) {
        ASSERT_EQ(id.size(), 36u) << id;
        for (size_t pos = 1; pos <= 36; ++pos) {  // positions counted from 1
            const char c = id[pos - 1];
            if (pos == 9 || pos == 14 || pos == 19 || pos == 24)
                EXPECT_EQ(c, '-') << id;
            else
                EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << id << " at " << pos;
        }
        // Index 14 is the high digit of byte 6, the version. Index 19 is the high digit of byte 8,
        // whose top two bits are 10, which leaves only 8, 9, a or b.
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    }
    EXPECT_EQ(ids[0], "00000000-0000-4000-8000-000000000000");
    EXPECT_EQ(ids[1], "ffffffff-ffff-4fff-bfff-ffffffffffff");
    // The first three ids come from fixed bytes and stay out of this check. Sorting puts equal ids
    // side by side, so unique returns the end only when all eight differ.
    std::sort(ids.begin() + 3, ids.end());
    EXPECT_EQ(std::unique(ids.begin() + 3, ids.end()), ids.end());
}

TEST_F(StartCapture, UnknownScaleFactorIsOne) {
    world.screens.monitors = {Monitor{{0, 0, 800, 600}, {0, 0, 800, 560}, std::nullopt}};
    ASSERT_TRUE(start(CaptureMode::Fullscreen));
    EXPECT_EQ(session()->scale_factor, 1.0);
    EXPECT_EQ(session()->mode, CaptureMode::Fullscreen);
}

TEST_F(StartCapture, FailuresLeaveNoSession) {
    // The two flags tell how far a start got before it failed: grabbed is false when the pointer
    // or the monitor was missing, and overlay_left is true when the window had been created but
    // could not be moved or sized.
    struct Case {
        const char* name;
        std::function<void(FakeWorld&)> arrange;
        AppError::Kind kind;
        std::string detail;  // empty: not checked
        bool grabbed;
        bool overlay_left;  // a hidden overlay that could not be placed stays; its page finds no session
    };
    const Case cases[] = {
        {"pointer unknown: the system's text", [](FakeWorld& w) { w.screens.pointer = std::nullopt; },
         AppError::Kind::Internal, "pointer position not available", false, false},
        {"no monitor under the pointer",
         [](FakeWorld& w) {
             w.screens.pointer = Point{-50, 20};
         },
         AppError::Kind::Capture, "", false, false},
        {"the missing monitor is named by the point",
         [](FakeWorld& w) {
             // The only monitor begins at (1, 1), so the pointer misses it by one pixel, and the
             // error text must carry the pointer's own coordinates.
             w.screens.pointer = Point{0, 0};
             w.screens.monitors = {Monitor{{1, 1, 10, 10}, {1, 1, 10, 10}, 1.0}};
         },
         AppError::Kind::Capture, "no monitor at (0, 0)", false, false},
        {"grab fails", [](FakeWorld& w) { w.grabber.error = "BitBlt failed"; }, AppError::Kind::Capture,
         "BitBlt failed", true, false},
        {"overlay cannot be created", [](FakeWorld& w) { w.shell.fail_ops = {"create_window"}; },
         AppError::Kind::Internal, "create failed", true, false},
        {"overlay cannot be placed", [](FakeWorld& w) { w.shell.fail_ops = {"set_position"}; },
         AppError::Kind::Internal, "set_position failed", true, true},
        {"overlay cannot be sized", [](FakeWorld& w) { w.shell.fail_ops = {"set_inner_size"}; },
         AppError::Kind::Internal, "set_inner_size failed", true, true},
    };
    for (const auto& c : cases) {
        // A new world for each case keeps an arranged failure, a recorded grab or a left-over
        // window from reaching the next case.
        FakeWorld w;
        auto st = std::make_unique<AppState>(w.services(), nullptr, w.dir / "s.json", w.dir / "data", Settings{});
        c.arrange(w);
        const auto started = start(*st, CaptureMode::Region);
        ASSERT_FALSE(started) << c.name;
        EXPECT_EQ(started.error().kind(), c.kind) << c.name;
        if (!c.detail.empty()) {
            EXPECT_EQ(started.error().detail(), c.detail) << c.name;
        }
        EXPECT_EQ(st->capture_session.current(), nullptr) << c.name;
        EXPECT_EQ(!w.grabber.grabs.empty(), c.grabbed) << c.name;
        EXPECT_EQ(w.shell.window_exists("overlay"), c.overlay_left) << c.name;
        EXPECT_TRUE(w.threads.spawned.empty()) << c.name << ": no watchdog without a session";
    }
}

TEST_F(StartCapture, GrabWithAMismatchedBufferIsACaptureFailure) {
    // The override would hide the other grab overloads of the base class, so the using declaration
    // brings them back. A 4 by 4 RGBA picture needs 64 bytes and this one carries 10, so the size
    // has to be checked before the frame is put into a session.
    class ShortGrabber : public ScreenGrabber {
    public:
        using ScreenGrabber::grab;
        std::expected<RgbaImage, std::string> grab(const Rect&, std::vector<uint8_t>) override {
            return RgbaImage{4, 4, std::vector<uint8_t>(10)};
        }
    } grabber;
    FakeWorld& w = world;
    // The services are listed by hand to put this grabber in the place of the world's own; the
    // others are still the world's fakes.
    auto st = std::make_unique<AppState>(
        Services{w.clock, w.sleeper, w.shell, w.clipboard, w.clipboard, w.watcher, w.input, w.hotkeys, w.autostart,
                 w.screens, grabber, w.folders, w.launcher, w.random, w.threads, w.log.logger, w.executor, "linux"},
        nullptr, w.dir / "s.json", w.dir / "data", Settings{});
    const auto started = start(*st, CaptureMode::Region);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().kind(), AppError::Kind::Capture);
    EXPECT_EQ(st->capture_session.current(), nullptr);
}

TEST_F(StartCapture, DestroyingTheOverlayByAnyPathEndsTheSession) {
    ASSERT_TRUE(start(CaptureMode::Region));
    // The window goes away without cancel_capture being called, so the end of the session has to
    // follow from the destruction itself.
    world.shell.destroy("overlay");
    EXPECT_EQ(session(), nullptr);
}

TEST_F(StartCapture, CancelDropsTheSessionAndTheOverlayButNotAFrameStillInUse) {
    ASSERT_TRUE(start(CaptureMode::Region));
    // This copy of the shared pointer keeps the pixels alive after the session is dropped.
    const auto frame = session()->frame;
    cancel_capture(*state);
    EXPECT_EQ(session(), nullptr);
    EXPECT_FALSE(world.shell.window_exists("overlay"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixels.size(), size_t(640) * 400 * 4) << "a reader's copy of the frame stays whole";

    cancel_capture(*state);  // nothing left to cancel
    // The second cancel found no session and destroyed nothing, so the count stays at one.
    EXPECT_EQ(count_ops("destroy:overlay"), 1u);
}

TEST_F(StartCapture, TheNextGrabOfTheSameMonitorWritesIntoTheMemoryOfTheLastFrameLetGo) {
    // Frames of a megabyte and more are kept.
    world.screens.monitors = {Monitor{{0, 0, 1280, 800}, {0, 0, 1280, 770}, 1.0}};
    const size_t bytes = size_t(1280) * 800 * 4;
    ASSERT_TRUE(start(CaptureMode::Region));
    auto held = session()->frame;
    // Kept only to compare addresses; it does not hold the frame, which is what held is for.
    const uint8_t* first_memory = held->pixels.data();
    cancel_capture(*state);

    // Still read by someone: its memory is not handed out.
    ASSERT_TRUE(start(CaptureMode::Region));
    // Each entry is the size of the buffer passed to the grabber, and 0 means it got none. The
    // second grab gets none because held still owns the first frame.
    EXPECT_EQ(world.grabber.handed, (std::vector<size_t>{0, 0}));
    const std::vector<uint8_t> second_pixels = session()->frame->pixels;
    cancel_capture(*state);
    // The order matters: the second frame went with the cancel above and the first goes here, so
    // the first is the last one let go and its memory is what the third grab receives.
    held.reset();

    // Both frames are gone now; the one let go last is written over, whole.
    world.grabber.alpha = 7;
    ASSERT_TRUE(start(CaptureMode::Region));
    EXPECT_EQ(world.grabber.handed, (std::vector<size_t>{0, 0, bytes}));
    EXPECT_EQ(session()->frame->pixels.data(), first_memory);
    // The picture is expected to be the same apart from alpha, every fourth byte, which is now 7.
    // An old alpha value left in the reused memory would show that it was only partly overwritten.
    std::vector<uint8_t> expected = second_pixels;
    for (size_t i = 3; i < expected.size(); i += 4)
        expected[i] = 7;
    EXPECT_TRUE(session()->frame->pixels == expected);
    cancel_capture(*state);

    // A monitor of another size gets fresh memory.
    world.screens.monitors = {Monitor{{0, 0, 800, 600}, {0, 0, 800, 570}, 1.0}};
    ASSERT_TRUE(start(CaptureMode::Region));
    // The new frame needs 1,920,000 bytes and the kept ones hold 4,096,000, so no kept buffer is
    // handed over.
    EXPECT_EQ(world.grabber.handed.back(), 0u);
    EXPECT_EQ(session()->frame->pixels.size(), size_t(800) * 600 * 4);
}

TEST_F(StartCapture, AtRestTheKeptFrameMemoryIsGivenBackAndDuringACaptureItStays) {
    world.screens.monitors = {Monitor{{0, 0, 1280, 800}, {0, 0, 1280, 770}, 1.0}};
    const size_t bytes = size_t(1280) * 800 * 4;
    ASSERT_TRUE(start(CaptureMode::Region));
    // While a session exists the call refuses and returns false, and the grabber is not asked to
    // release anything.
    EXPECT_FALSE(give_back_frame_memory(*state));
    EXPECT_EQ(world.grabber.given_back, 0u) << "a capture on the screen keeps the grabber's memory";
    EXPECT_EQ(session()->frame->pixels.size(), bytes);
    cancel_capture(*state);
    // The frame and its BMP body were let go and kept for the next screenshot.
    ASSERT_TRUE(state->spare_frame_bmp->give(std::allocator<std::byte>{}.allocate(bytes), bytes));

    EXPECT_TRUE(give_back_frame_memory(*state));
    EXPECT_EQ(world.grabber.given_back, 1u);
    // The BMP block accepted above is gone as well, so one call empties both stores: the spare
    // body here and the frame memory checked by the next grab.
    EXPECT_EQ(state->spare_frame_bmp->take(bytes), nullptr);
    ASSERT_TRUE(start(CaptureMode::Region));
    EXPECT_EQ(world.grabber.handed.back(), 0u) << "the next grab gets fresh memory";
    EXPECT_EQ(session()->frame->pixels.size(), bytes);
}

}  // namespace
}  // namespace vornic::testing
