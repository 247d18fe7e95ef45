// Clipboard image conversions at screenshot size: CF_DIBV5 encoding for a copy, and decoding the
// common 32-bit and 24-bit DIBs that other programs put on the clipboard.
#include <benchmark/benchmark.h>

#include "clipboard/dib.hpp"

namespace vornic {
namespace {

// Times one encoder and two decoders on a 3840x2160 picture, with the input built before each
// timed loop so that only the conversion is measured. The encoder works on the synthetic picture
// made here, the V5 decoder on the encoder's output for that same picture, and the 24-bit decoder
// on a DIB laid out by hand. Throughput counts input bytes: RGBA pixels for encoding, the whole
// DIB for decoding.
RgbaImage screenshot(uint32_t w, uint32_t h) {
    RgbaImage image{w, h, std::vector<uint8_t>(size_t{w} * h * 4)};
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<uint8_t>(i * 7 + i / 4096);
    return image;
}

void BM_EncodeDibV5_4K(benchmark::State& state) {
    RgbaImage image = screenshot(3840, 2160);
    for (auto _ : state)
        benchmark::DoNotOptimize(encode_dibv5(image));
    state.SetBytesProcessed(state.iterations() * int64_t(image.pixels.size()));
}
BENCHMARK(BM_EncodeDibV5_4K)->Unit(benchmark::kMillisecond);

void BM_DecodeDibV5_4K(benchmark::State& state) {
    auto dib = *encode_dibv5(screenshot(3840, 2160));
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_dibv5(dib));
    state.SetBytesProcessed(state.iterations() * int64_t(dib.size()));
}
BENCHMARK(BM_DecodeDibV5_4K)->Unit(benchmark::kMillisecond);

void BM_DecodeDib24_4K(benchmark::State& state) {
    const uint32_t w = 3840, h = 2160;
    // A row is 3840 * 3 = 11520 bytes, already a multiple of 4, so the rows need no padding.
    std::vector<uint8_t> dib(40 + size_t{w} * 3 * h, 0x5A);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dib[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, 40);
    put(4, w);
    put(8, h);
    put(12, 1 | (24u << 16));  // planes 1, 24 bits
    put(16, 0);                // BI_RGB
    // No colours used; left at the 0x5A fill, this field would announce a huge colour table before
    // the pixels.
    put(32, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_dib(dib));
    state.SetBytesProcessed(state.iterations() * int64_t(dib.size()));
}
BENCHMARK(BM_DecodeDib24_4K)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornic
