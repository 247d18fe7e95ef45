/*
 * Builds an application state over a world of fakes, so tests can run captures and commands
 * without a desktop. The fixture creates one state from its world. Tests start captures or
 * dispatch commands on it, then inspect what the fakes recorded.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "capture/capture_session.hpp"
#include "capture/start_capture.hpp"
#include "commands/dispatcher.hpp"
#include "fakes/test_app.hpp"
#include "runtime/app_state.hpp"

namespace vornic::testing {

// The clipboard appears twice because one fake is both reader and writer. `random` is separate so
// a test can supply its own source.
inline Services services_with(FakeWorld& w, Random& random) {
    return Services{w.clock,    w.sleeper, w.shell,     w.clipboard,  w.clipboard, w.watcher,
                    w.input,    w.hotkeys, w.autostart, w.screens,    w.grabber,   w.folders,
                    w.launcher, random,    w.threads,   w.log.logger, w.executor,  "linux"};
}

// A capture start queues its overlay watchdog on the world's Threads fake, where it waits until a test
// runs it; sessions stay until the test ends them.
class CaptureTest : public ::testing::Test {
protected:
    // Small monitors keep the fake grabs cheap.
    CaptureTest() { world.screens.monitors = {Monitor{{0, 0, 640, 400}, {0, 0, 640, 370}, 1.0}}; }

    Status start(AppState& st, CaptureMode mode) { return start_capture(st, mode); }
    Status start(CaptureMode mode) { return start(*state, mode); }

    std::unique_ptr<AppState> make_state(Random& random) {
        return std::make_unique<AppState>(services_with(world, random), nullptr, world.dir / "settings.json",
                                          world.dir / "data", Settings{});
    }

    std::shared_ptr<CaptureSession> session() { return state->capture_session.current(); }

    Reply call(Dispatcher& d, const std::string& command) {
        std::promise<Reply> reply;
        auto got = reply.get_future();
        // The lambda borrows the local promise, which stays valid because get() below blocks until
        // the reply arrives; a command that never replies hangs the test.
        d.dispatch(Call{command, Json::object(), {}, "overlay"}, [&reply](Reply r) { reply.set_value(std::move(r)); });
        return got.get();
    }

    size_t count_ops(const std::string& op) {
        std::lock_guard lock(world.shell.mutex_);
        return size_t(std::count(world.shell.ops.begin(), world.shell.ops.end(), op));
    }

    // Must stay declared before `state`, whose initializer uses it and which is destroyed first.
    FakeWorld world;
    std::unique_ptr<AppState> state = make_state(world.random);
};

}  // namespace vornic::testing
