// Grabbing the screen of an X server (its own Xvfb, 3840x2160 at depth 24, covered by one painted window):
// a full-HD and a 4K rectangle, through MIT-SHM and through GetImage bands.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "test_window.hpp"
#include "x11_grabber.hpp"
#include "x_session.hpp"

using namespace vornic;
using namespace vornic::testing;

namespace {

// Times repeated screen grabs at two sizes over two transfer paths, against one X server that all
// the runs share. Each run gets the display from screen(), builds its own grabber and makes one
// untimed grab before the measured loop. The window is declared after the session, so it is
// destroyed first, while the display it was created on still exists.
struct Screen {
    std::unique_ptr<XSession> session;
    std::unique_ptr<TestWindow> window;
};

Screen& screen() {
    // Built on the first call, which comes before the timed loop, so starting the server is not
    // measured.
    static Screen s = [] {
        Screen out;
        auto session = XSession::start({.width = 3840, .height = 2160, .window_manager = false});
        if (!session) {
            std::fprintf(stderr, "no X server: %s\n", session.error().c_str());
            std::exit(1);
        }
        // Moving the pointer leaves the session object where it is, so the display handed to the
        // window stays valid once the struct is returned.
        out.session = std::move(*session);
        auto window = TestWindow::create(
            out.session->display(),
            {.rect = {0, 0, 3840, 2160}, .override_redirect = true, .background = rich_pattern(3840, 2160, 3)});
        if (!window) {
            std::fprintf(stderr, "no window: %s\n", window.error().c_str());
            std::exit(1);
        }
        out.window = std::move(*window);
        return out;
    }();
    return s;
}

void grab(benchmark::State& state, int width, int height, bool shared_memory) {
    x11::X11ScreenGrabber grabber(screen().session->display(), shared_memory);
    const Rect rect{0, 0, width, height};
    // Without this check, a run that took the other path would report its time under the wrong
    // name.
    if (!grabber.grab(rect) ||
        grabber.last_path() != (shared_memory ? x11::GrabPath::SharedMemory : x11::GrabPath::Core)) {
        state.SkipWithError("the grab failed or took the other path");
        // SkipWithError does not leave the function by itself.
        return;
    }
    for (auto _ : state) {
        auto image = grabber.grab(rect);
        benchmark::DoNotOptimize(image->pixels.data());
    }
    // The cast comes first to keep the product in 64 bits: a 4K grab is 33177600 bytes, so 65
    // iterations already pass the 32-bit limit.
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 4);
}

}  // namespace

// Wall time, because the X server does its share in another process, whose CPU time this one's
// clock misses.
BENCHMARK_CAPTURE(grab, shm_1920x1080, 1920, 1080, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(grab, getimage_1920x1080, 1920, 1080, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(grab, shm_3840x2160, 3840, 2160, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(grab, getimage_3840x2160, 3840, 2160, false)->Unit(benchmark::kMillisecond)->UseRealTime();
