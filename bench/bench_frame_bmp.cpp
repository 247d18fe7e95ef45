// Encoding the capture frame for the vornic scheme, as a BMP and as the raw pixels the overlay takes:
// one pass over the pixels into a fresh body, next to a plain copy of the same bytes into a buffer
// that is already there.
#include <benchmark/benchmark.h>

#include <cstring>

#include "scheme/frame_bmp.hpp"
#include "scheme/frame_pixels.hpp"

using namespace vornic;

namespace {

RgbaImage make_frame(uint32_t w, uint32_t h) {
    RgbaImage img{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (size_t i = 0; i < img.pixels.size(); ++i)
        img.pixels[i] = uint8_t(i * 7);
    return img;
}

// One frame made ready for the page by `encode`, again and again.
template <auto encode>
void frame_body(benchmark::State& state, uint32_t w, uint32_t h) {
    const RgbaImage frame = make_frame(w, h);
    for (auto _ : state) {
        auto body = encode(frame, {});
        benchmark::DoNotOptimize(body->data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.pixels.size()));
}

void frame_bmp(benchmark::State& state, uint32_t w, uint32_t h) { frame_body<encode_frame_bmp>(state, w, h); }
void frame_pixels(benchmark::State& state, uint32_t w, uint32_t h) { frame_body<encode_frame_pixels>(state, w, h); }

void plain_memcpy(benchmark::State& state, uint32_t w, uint32_t h) {
    const RgbaImage frame = make_frame(w, h);
    std::vector<uint8_t> out(frame.pixels.size());
    for (auto _ : state) {
        std::memcpy(out.data(), frame.pixels.data(), frame.pixels.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.pixels.size()));
}

}  // namespace

static void BM_FrameBmp1080p(benchmark::State& state) { frame_bmp(state, 1920, 1080); }
static void BM_Memcpy1080p(benchmark::State& state) { plain_memcpy(state, 1920, 1080); }
static void BM_FrameBmp4K(benchmark::State& state) { frame_bmp(state, 3840, 2160); }
static void BM_Memcpy4K(benchmark::State& state) { plain_memcpy(state, 3840, 2160); }
static void BM_FramePixels4K(benchmark::State& state) { frame_pixels(state, 3840, 2160); }
BENCHMARK(BM_FrameBmp1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameBmp4K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy4K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramePixels4K)->Unit(benchmark::kMillisecond);
