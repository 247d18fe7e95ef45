#include <gtest/gtest.h>

#include "capture/start_capture.hpp"
#include "commands/capture_commands.hpp"
#include "fakes/capture_fixture.hpp"

namespace vornic::testing {
namespace {

class CaptureCommands : public CaptureTest {
protected:
    Dispatcher dispatcher = [this] {
        Dispatcher d(world.executor);
        register_capture_commands(d, *state);
        return d;
    }();
};

TEST_F(CaptureCommands, FrameInfoDescribesTheCurrentSessionInOrder) {
    world.screens.monitors = {Monitor{{0, 0, 960, 540}, {0, 0, 960, 500}, 1.5}};
    ASSERT_TRUE(start(CaptureMode::Fullscreen));
    const Reply r = call(dispatcher, "capture_frame_info");
    ASSERT_EQ(r.kind, Reply::Kind::Ok);
    EXPECT_EQ(r.value.dump(), R"({"sessionId":")" + session()->id +
                                  R"(","mode":"fullscreen","width":960,"height":540,"scaleFactor":1.5})");

    world.screens.monitors = {Monitor{{0, 0, 640, 400}, {0, 0, 640, 370}, 1.0}};
    ASSERT_TRUE(start(CaptureMode::Region));  // cancels
    ASSERT_TRUE(start(CaptureMode::Region));
    EXPECT_EQ(call(dispatcher, "capture_frame_info").value.dump(),
              R"({"sessionId":")" + session()->id + R"(","mode":"region","width":640,"height":400,"scaleFactor":1.0})");
}

TEST_F(CaptureCommands, CancelEndsTheSessionAndFrameInfoThenHasNone) {
    ASSERT_TRUE(start(CaptureMode::Region));
    Reply r = call(dispatcher, "capture_cancel");
    ASSERT_EQ(r.kind, Reply::Kind::Ok);
    EXPECT_TRUE(r.value.is_null());
    EXPECT_EQ(session(), nullptr);
    EXPECT_FALSE(world.shell.window_exists("overlay"));

    r = call(dispatcher, "capture_frame_info");
    ASSERT_EQ(r.kind, Reply::Kind::Err);
    EXPECT_EQ(r.value.dump(), R"({"code":"capture_no_session","message":"no matching capture session"})");

    // Without a session the cancel still answers null and changes nothing.
    world.shell.ops.clear();
    r = call(dispatcher, "capture_cancel");
    EXPECT_EQ(r.kind, Reply::Kind::Ok);
    EXPECT_TRUE(r.value.is_null());
    EXPECT_TRUE(world.shell.ops.empty());
}

}  // namespace
}  // namespace vornic::testing
