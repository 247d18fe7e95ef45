// A capture commit in copy mode at 1920x1080: decode the page's PNG, hash it, mark the self-write,
// write it through a clipboard (a fake, so only the program's own work is timed) and record it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <mutex>

#include "capture/capture_session.hpp"
#include "capture/commit_capture.hpp"
#include "fakes/test_app.hpp"
#include "history/history_store.hpp"
#include "image/png.hpp"
#include "runtime/app_state.hpp"

using namespace vornic;

static void BM_CommitCopy1080p(benchmark::State& st) {
    testing::FakeWorld world;
    auto store = open_history_store(world.dir / "data");
    auto state = world.make_state(Settings{}, *store);
    RgbaImage frame{1920, 1080, std::vector<uint8_t>(size_t(1920) * 1080 * 4)};
    for (size_t i = 0; i < frame.pixels.size(); i += 4) {
        const size_t px = i / 4, x = px % 1920, y = px / 1920;
        frame.pixels[i] = uint8_t(x / 8), frame.pixels[i + 1] = uint8_t(y / 5),
        frame.pixels[i + 2] = uint8_t((x ^ y) & 0x3f);
        frame.pixels[i + 3] = 255;
    }
    uint32_t n = 0;
    for (auto _ : st) {
        st.PauseTiming();
        // A new picture every time, so each commit inserts a clip with its files.
        std::memcpy(frame.pixels.data(), &n, sizeof n);
        ++n;
        auto png = *encode_png(frame);
        auto session = std::make_shared<CaptureSession>();
        session->id = "session";
        state->capture_session.replace(session);
        world.clipboard.writes.clear();
        st.ResumeTiming();
        auto r = commit_capture(*state, "session", "copy", png);
        if (!r) st.SkipWithError(r.error().message().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CommitCopy1080p)->Unit(benchmark::kMillisecond)->Iterations(20);
