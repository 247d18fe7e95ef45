/*
 * Runs the X server fixture against real client programs and checks what they see: screen size,
 * extensions, window manager, pipes, timeouts and teardown. Each test starts its own session and
 * asserts on the result first, because start() returns either an error text or a pointer to the
 * session. Tests that don't look at the window manager mostly start without one.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include "x_session.hpp"

namespace vornic::testing {
namespace {

TEST(XSession, ServesTheRequestedScreenWithAWindowManager) {
    auto session = XSession::start({.width = 1280, .height = 720});
    ASSERT_TRUE(session) << session.error();
    auto& x = **session;

    // Read on the fixture's own connection; xdotool below is a separate client that finds the
    // server through the DISPLAY set by run().
    EXPECT_EQ(x.screen()->width_in_pixels, 1280);
    auto geometry = x.run({"xdotool", "getdisplaygeometry"});
    ASSERT_TRUE(geometry.ok()) << geometry.err;
    EXPECT_EQ(geometry.out, "1280 720\n");

    // openbox is the window manager that answers on the root window.
    auto wm = x.run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
    ASSERT_TRUE(wm.ok()) << wm.err;
    EXPECT_NE(wm.out.find("window id"), std::string::npos) << wm.out;
    EXPECT_TRUE(x.root_property("_NET_WORKAREA"));
}

TEST(XSession, OffersSharedMemoryOnlyWhenAsked) {
    for (bool shm : {true, false}) {
        auto session = XSession::start({.window_manager = false, .shm = shm});
        ASSERT_TRUE(session) << session.error();
        auto info = (*session)->run({"xdpyinfo", "-queryExtensions"});
        ASSERT_TRUE(info.ok()) << info.err;
        EXPECT_EQ(info.out.find("MIT-SHM") != std::string::npos, shm);
        // Shows that the extension list was really printed, so a missing MIT-SHM in the second
        // round isn't just empty output.
        EXPECT_NE(info.out.find("RANDR"), std::string::npos);
        EXPECT_FALSE((*session)->root_property("_NET_SUPPORTING_WM_CHECK"));
    }
}

TEST(XSession, TwoSessionsAreTwoServers) {
    auto a = XSession::start({.window_manager = false});
    auto b = XSession::start({.window_manager = false});
    ASSERT_TRUE(a && b);
    EXPECT_NE((*a)->display(), (*b)->display());
}

TEST(XSession, RunsProgramsWithInputOutputAndTimeouts) {
    auto session = XSession::start({.window_manager = false});
    ASSERT_TRUE(session) << session.error();
    auto& x = **session;

    auto env = x.run({"sh", "-c", "printf '%s|%s' \"$DISPLAY\" \"$EXTRA\"; echo oops >&2; exit 3"},
                     {.env = {{"EXTRA", "yes"}}});
    EXPECT_EQ(env.out, x.display() + "|yes");
    EXPECT_EQ(env.err, "oops\n");
    EXPECT_EQ(env.exit_code, 3);

    // cat writes back while it is still being fed, so output has to be drained during the input;
    // writing all 300000 bytes first would leave both sides blocked on full pipes.
    std::string big(300000, 'x');  // more than a pipe holds, both ways
    auto echo = x.run({"cat"}, {.stdin_data = big});
    EXPECT_TRUE(echo.ok());
    EXPECT_EQ(echo.out.size(), big.size());

    auto start = std::chrono::steady_clock::now();
    auto slow = x.run({"sleep", "30"}, {.timeout = 200ms});
    EXPECT_TRUE(slow.timed_out);
    // Far above the 200 ms timeout to allow for a slow machine, yet well below the 30 s sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);

    auto missing = x.run({"no-such-program-here"});
    EXPECT_FALSE(missing.ok());
}

TEST(XSession, BackgroundProgramsTalkLineByLine) {
    auto session = XSession::start({.window_manager = false});
    ASSERT_TRUE(session) << session.error();
    auto cat = (*session)->spawn({"cat"});
    ASSERT_TRUE(cat) << cat.error();
    ASSERT_TRUE((*cat)->write("one\ntwo\n"));
    EXPECT_EQ((*cat)->wait_for_line([](auto& l) { return l == "two"; }, deadline_in(5s)), "two");
    // "one" was skipped and "two" consumed, and cat still waits for input, so this ends at the
    // deadline and not at the end of output.
    EXPECT_FALSE((*cat)->read_line(deadline_in(50ms)));
    (*cat)->close_stdin();
    EXPECT_EQ((*cat)->wait_exit(deadline_in(5s)), 0);
}

TEST(XSession, TearsTheServerDown) {
    std::string display;
    {
        auto session = XSession::start();
        ASSERT_TRUE(session) << session.error();
        display = (*session)->display();
    }
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns a connection object even on failure, so the error is read from it and it
    // still has to be disconnected.
    EXPECT_NE(xcb_connection_has_error(c), 0) << display << " still answers";
    xcb_disconnect(c);
}

}  // namespace
}  // namespace vornic::testing
