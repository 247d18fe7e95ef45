// Reading a 4K screenshot that another application (xclip) offers as image/png on a private X
// server: the transfer alone, and the whole read with the PNG decode, for a smooth screenshot-like
// picture and for noise (the largest PNG a 4K image makes).
#include <benchmark/benchmark.h>

#include "clipboard_atoms.hpp"
#include "clipboard_peers.hpp"
#include "image/png.hpp"
#include "image/png_writer.hpp"
#include "selection_requestor.hpp"
#include "x11_clipboard_reader.hpp"
#include "x_session.hpp"

namespace vornic {
namespace {

using testing::XSession;

// Builds the same pixels on every call, since the noise starts from a fixed seed, so runs can be
// compared. Alpha is 255 in both pictures.
RgbaImage picture(bool noisy) {
    const uint32_t w = 3840, h = 2160;
    RgbaImage img{w, h, std::vector<uint8_t>(size_t{w} * h * 4)};
    uint32_t s = 1;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &img.pixels[(size_t{y} * w + x) * 4];
            if (noisy) {
                // The state carries over from pixel to pixel and wraps modulo 2^32. The channels
                // take its upper three bytes, because the low bits of such a generator repeat
                // after short periods. From s = 1 the first step gives 1015568748, so the first
                // pixel is (60, 136, 89).
                s = s * 1664525u + 1013904223u;
                p[0] = uint8_t(s >> 24), p[1] = uint8_t(s >> 16), p[2] = uint8_t(s >> 8), p[3] = 255;
            } else {
                // Flat panels with a gradient and a grid of "text" lines, like a desktop.
                const bool ink = (y % 24 < 12) && ((x / 7 + y / 24) % 5 != 0) && (x % 640 > 40);
                // Red climbs by one every 80 columns from 200 to 239, then starts again at 200
                // from x = 3200. Green climbs every 90 rows and ends at 233, so neither overflows
                // a byte.
                p[0] = ink ? 30 : uint8_t(200 + x / 80 % 40);
                p[1] = ink ? 30 : uint8_t(210 + y / 90 % 30);
                p[2] = ink ? 40 : 235;
                p[3] = 255;
            }
        }
    return img;
}

// One X server, and xclip offering the picture, for all runs of one benchmark.
struct Offered {
    // Declared before owner, so it is destroyed after it: the server outlives the program that was
    // started on it.
    std::unique_ptr<XSession> session;
    std::unique_ptr<testing::BackgroundProgram> owner;
    size_t png_bytes = 0;

    // A failed start is reported by leaving owner null, which the benchmarks test before they use
    // session.
    explicit Offered(bool noisy) {
        auto started = XSession::start({.window_manager = false});
        if (!started) return;
        session = std::move(*started);
        const RgbaImage img = picture(noisy);
        auto png = write_png_rgba(img.pixels, img.width, img.height);
        png_bytes = png->size();
        owner = testing::xclip_owner(*session, "image/png",
                                     std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    }
};

// Times only the selection conversion. The connection, atoms and requestor are set up once,
// outside the loop.
void BM_TransferPng4K(benchmark::State& state) {
    Offered offered(state.range(0) != 0);
    if (!offered.owner) return state.SkipWithError("no X server or xclip");
    auto conn = x11::Connection::open(offered.session->display());
    const auto atoms = x11::ClipboardAtoms::intern(**conn);
    x11::EventQueue events(**conn, x11::EventQueue::Others::Drop);
    x11::SelectionRequestor requestor(**conn, events, atoms);
    for (auto _ : state) {
        auto data = requestor.convert(atoms.clipboard, atoms.image_png, {});
        // Comparing with the size of the offered PNG keeps a truncated transfer from counting as a
        // fast one.
        if (!data || data->bytes.size() != offered.png_bytes) return state.SkipWithError("transfer failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(offered.png_bytes));
    state.counters["png_MB"] = double(offered.png_bytes) / 1e6;
}
// Wall-clock time is needed because the PNG is served by another process, whose work and the
// waiting for it do not show in this thread's CPU time.
BENCHMARK(BM_TransferPng4K)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond)->UseRealTime();

// Goes through the reader up to decoded pixels, so it covers both the transfer and the decode.
void BM_ReadImage4K(benchmark::State& state) {
    Offered offered(state.range(0) != 0);
    if (!offered.owner) return state.SkipWithError("no X server or xclip");
    Logger log{std::vector<spdlog::sink_ptr>{}};
    x11::X11ClipboardReader reader(log, {offered.session->display(), {}});
    for (auto _ : state) {
        auto image = reader.read_image(kNoImageLimit);
        if (!image || image->width != 3840) return state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["png_MB"] = double(offered.png_bytes) / 1e6;
}
BENCHMARK(BM_ReadImage4K)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond)->UseRealTime();

// Needs no X server: the PNG is encoded once before the loop and decoded from memory, which shows
// how much of BM_ReadImage4K is decoding.
void BM_DecodePng4K(benchmark::State& state) {
    const RgbaImage img = picture(state.range(0) != 0);
    auto png = write_png_rgba(img.pixels, img.width, img.height);
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_png(*png));
    state.counters["png_MB"] = double(png->size()) / 1e6;
}
BENCHMARK(BM_DecodePng4K)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornic
