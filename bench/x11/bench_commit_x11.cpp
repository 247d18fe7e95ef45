// A capture commit of a 1920x1080 (and a 3840x2160) selection in copy mode with the real X11 clipboard writer on a
// private X server: the page's PNG decoded, hashed, put on the clipboard and recorded with its files.
// Beside the time, what one commit does: decodes, frames' worth of pixels compressed as PNG and
// hashed, and blocks of 256 KiB or more allocated (work_counters.hpp).
#include <benchmark/benchmark.h>

#include <cstring>

#include "capture/capture_session.hpp"
#include "capture/commit_capture.hpp"
#include "fakes/test_app.hpp"
#include "history/history_store.hpp"
#include "image/png.hpp"
#include "runtime/app_state.hpp"
#include "work_counters.hpp"
#include "x11_clipboard_writer.hpp"
#include "x_session.hpp"

namespace vornic {
namespace {

RgbaImage screenshot(uint32_t w, uint32_t h) {
    RgbaImage frame{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (size_t i = 0; i < frame.pixels.size(); i += 4) {
        const size_t px = i / 4, x = px % w, y = px / w;
        frame.pixels[i] = uint8_t(x / 8), frame.pixels[i + 1] = uint8_t(y / 5),
        frame.pixels[i + 2] = uint8_t((x ^ y) & 0x3f);
        frame.pixels[i + 3] = 255;
    }
    return frame;
}

void BM_CommitCopyX11(benchmark::State& st) {
    const auto width = static_cast<uint32_t>(st.range(0));
    auto session =
        testing::XSession::start({.width = int(width), .height = int(width * 9 / 16), .window_manager = false});
    if (!session) return st.SkipWithError("no X server");
    testing::FakeWorld world;
    x11::X11ClipboardWriter writer(world.log.logger, {.display = (*session)->display()});
    auto store = open_history_store(world.dir / "data");
    if (!store) return st.SkipWithError("no history store");
    Services services{world.clock,    world.sleeper, world.shell,     world.clipboard,  writer,         world.watcher,
                      world.input,    world.hotkeys, world.autostart, world.screens,    world.grabber,  world.folders,
                      world.launcher, world.random,  world.threads,   world.log.logger, world.executor, "linux"};
    AppState state(services, std::move(*store), world.dir / "settings.json", world.dir / "local", Settings{});

    RgbaImage frame = screenshot(width, width * 9 / 16);
    const double frame_bytes = double(frame.pixels.size());
    bench::WorkCounts total;
    uint32_t n = 0;
    for (auto _ : st) {
        st.PauseTiming();
        // A new picture every time, so each commit inserts a clip with its files.
        std::memcpy(frame.pixels.data(), &n, sizeof n);
        ++n;
        auto png = std::make_shared<const std::vector<uint8_t>>(*encode_png(frame));
        auto capture = std::make_shared<CaptureSession>();
        capture->id = "session";
        state.capture_session.replace(capture);
        const bench::WorkCounts before = bench::work_counts();
        st.ResumeTiming();
        auto r = commit_capture(state, "session", "copy", png);
        st.PauseTiming();
        const bench::WorkCounts used = bench::work_counts() - before;
        total.decodes += used.decodes, total.deflated_bytes += used.deflated_bytes;
        total.hashed_bytes += used.hashed_bytes, total.large_blocks += used.large_blocks;
        total.large_bytes += used.large_bytes;
        if (!r) st.SkipWithError(r.error().message().c_str());
        st.ResumeTiming();
    }
    const double runs = double(st.iterations());
    st.counters["decodes"] = double(total.decodes) / runs;
    st.counters["frames_encoded"] = double(total.deflated_bytes) / runs / frame_bytes;
    st.counters["frames_hashed"] = double(total.hashed_bytes) / runs / frame_bytes;
    st.counters["large_allocs"] = double(total.large_blocks) / runs;
    st.counters["large_alloc_MB"] = double(total.large_bytes) / runs / 1e6;
}
BENCHMARK(BM_CommitCopyX11)->Arg(1920)->Arg(3840)->ArgName("width")->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace vornic
