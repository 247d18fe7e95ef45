// A capture's PNG as the page sends it over the bridge, base64 in the channel's UTF-16 text, decoded
// into the call's bytes: a 1920x1080 smooth picture and a 4K one (the PNG sizes are printed; the rate is per byte of
// PNG).
#include <benchmark/benchmark.h>

#include <string>

#include "image/png.hpp"
#include "text/base64.hpp"

using namespace vornic;

namespace {

std::u16string base64_utf16(const std::vector<uint8_t>& bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::u16string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t v = uint32_t{bytes[i]} << 16 | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += char16_t(kAlphabet[v >> 18]);
        out += char16_t(kAlphabet[(v >> 12) & 63]);
        out += i + 1 < bytes.size() ? char16_t(kAlphabet[(v >> 6) & 63]) : u'=';
        out += i + 2 < bytes.size() ? char16_t(kAlphabet[v & 63]) : u'=';
    }
    return out;
}

void BM_BridgeBodyDecode(benchmark::State& state) {
    const auto w = static_cast<uint32_t>(state.range(0)), h = w * 9 / 16;
    RgbaImage img{w, h, std::vector<uint8_t>(size_t{w} * h * 4)};
    for (size_t i = 0; i < img.pixels.size(); i += 4) {
        const size_t px = i / 4, x = px % w, y = px / w;
        img.pixels[i] = uint8_t(x / 8), img.pixels[i + 1] = uint8_t(y / 5), img.pixels[i + 2] = uint8_t((x ^ y) & 0x3f);
        img.pixels[i + 3] = 255;
    }
    const auto png = *encode_png(img);
    const std::u16string text = base64_utf16(png);
    for (auto _ : state) {
        auto bytes = decode_base64(std::u16string_view(text));
        if (!bytes || bytes->size() != png.size()) return state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(bytes->data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(png.size()));
    state.counters["png_MB"] = double(png.size()) / 1e6;
}
BENCHMARK(BM_BridgeBodyDecode)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond);

}  // namespace
