// The history store at the size users reach: listing and searching 5,000 text clips of about 1 KB,
// recording a text with trimming active, and recording a 4K screenshot (hash, PNG, thumbnail, files,
// row) with the fast PNG settings beside the codec's defaults, so their ratio comes from one run.
// List and search report the per-call median (p50_ms) and 95th percentile (p95_ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fakes/fake_clock.hpp"
#include "fakes/temp_dir.hpp"
#include "fakes/test_log.hpp"
#include "history/history_queries.hpp"
#include "history/history_store.hpp"
#include "executor/executor.hpp"
#include "history/record_clip.hpp"

using namespace vornic;

namespace {

constexpr int kClips = 5000;

// About 1 KB of words, different for every seed.
std::string text_of_about_1kb(uint32_t seed) {
    static const char* const kWords[] = {"lorem",  "ipsum",  "dolor",   "sit",     "amet",   "consectetur",
                                         "adipis", "elit",   "sed",     "do",      "tempor", "incididunt",
                                         "labore", "dolore", "magna",   "aliqua",  "enim",   "minim",
                                         "veniam", "quis",   "nostrud", "ullamco", "nisi",   "commodo"};
    std::mt19937 rng(seed);
    std::string text = "note " + std::to_string(seed) + ":";
    while (text.size() < 1000) {
        text += ' ';
        text += kWords[rng() % std::size(kWords)];
        if (rng() % 12 == 0) text += ".\n";
    }
    return text;
}

// A store holding kClips text clips, shared by the benchmarks that read it.
struct FilledStore {
    testing::TempDir dir;
    testing::FakeClock clock;
    std::shared_ptr<HistoryStore> store;
    uint32_t next_seed = 0;

    explicit FilledStore(int clips) {
        store = open_history_store(dir / "data").value();
        for (int i = 0; i < clips; ++i) {
            clock.advance(1);
            record_clip(*store, clock, ClipText{text_of_about_1kb(next_seed++)}, "editor.exe", clips).value();
        }
    }
};

FilledStore& filled() {
    static FilledStore store(kClips);
    return store;
}

void report_percentiles(benchmark::State& state, std::vector<double>& samples_ms) {
    if (samples_ms.empty()) return;
    std::sort(samples_ms.begin(), samples_ms.end());
    state.counters["p50_ms"] = samples_ms[samples_ms.size() / 2];
    state.counters["p95_ms"] = samples_ms[samples_ms.size() * 95 / 100];
}

template <typename Fn>
void timed_calls(benchmark::State& state, Fn&& fn) {
    std::vector<double> samples;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        fn();
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    report_percentiles(state, samples);
}

void BM_HistoryListFirstPage(benchmark::State& state) {
    FilledStore& f = filled();
    timed_calls(state, [&] {
        auto page = history_list(*f.store, std::nullopt, 0, 50);
        if (!page || page->size() != 50) state.SkipWithError("list failed");
        benchmark::DoNotOptimize(page);
    });
}
BENCHMARK(BM_HistoryListFirstPage)->UseRealTime();

void BM_HistorySearch(benchmark::State& state) {
    FilledStore& f = filled();
    // Matches nothing, so every row's text is compared.
    const std::optional<std::string> query = "quartz";
    timed_calls(state, [&] {
        auto page = history_list(*f.store, query, 0, 50);
        if (!page || !page->empty()) state.SkipWithError("search failed");
        benchmark::DoNotOptimize(page);
    });
}
BENCHMARK(BM_HistorySearch)->UseRealTime();

void BM_RecordText(benchmark::State& state) {
    FilledStore& f = filled();
    for (auto _ : state) {
        f.clock.advance(1);
        // The store is at its limit, so every new clip trims the oldest one.
        auto r = record_clip(*f.store, f.clock, ClipText{text_of_about_1kb(f.next_seed++)}, "editor.exe", kClips);
        if (!r || !r->inserted) state.SkipWithError("record failed");
    }
}
BENCHMARK(BM_RecordText)->UseRealTime();

// A 3840 x 2160 desktop: flat background, windows with title bars and lines of text set from a
// fixed font of 60 anti-aliased glyphs and a vocabulary of words (text repeats, as real text does),
// and one photo-like region with noise, which is what makes screenshots hard to compress.
RgbaImage screenshot_4k() {
    const uint32_t w = 3840, h = 2160;
    RgbaImage img{w, h, std::vector<uint8_t>(size_t{w} * h * 4)};
    auto put = [&](uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &img.pixels[(size_t{y} * w + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    };
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            put(x, y, 32, 36, static_cast<uint8_t>(48 + y / 60));

    std::mt19937 rng(42);
    constexpr uint32_t kGlyphW = 9, kGlyphH = 16;
    std::vector<std::array<uint8_t, kGlyphW * kGlyphH>> font(60);
    for (auto& glyph : font)
        for (uint32_t i = 0; i < glyph.size(); ++i) {
            uint32_t gx = i % kGlyphW, gy = i / kGlyphW;
            bool inside = gx >= 1 && gx <= 7 && gy >= 3 && gy <= 13;
            uint32_t r = rng() % 10;
            glyph[i] = !inside ? 0 : r < 4 ? 255 : r < 6 ? static_cast<uint8_t>(60 + rng() % 120) : 0;
        }
    std::vector<std::vector<uint32_t>> words(300);
    for (auto& word : words)
        for (uint32_t n = 2 + rng() % 8; n > 0; --n)
            word.push_back(rng() % font.size());

    struct Rect {
        uint32_t x, y, w, h;
    };
    for (Rect win : {Rect{100, 80, 1800, 1200}, Rect{1700, 300, 1900, 1500}, Rect{400, 1300, 1200, 800}}) {
        for (uint32_t y = win.y; y < win.y + win.h; ++y)
            for (uint32_t x = win.x; x < win.x + win.w; ++x)
                y < win.y + 36 ? put(x, y, 60, 90, 160) : put(x, y, 250, 250, 250);
        for (uint32_t line = win.y + 60; line + kGlyphH < win.y + win.h; line += 24) {
            uint32_t end = win.x + 40 + rng() % (win.w - 80);
            for (uint32_t cx = win.x + 20;;) {
                const auto& word = words[rng() % words.size()];
                if (cx + word.size() * kGlyphW >= end) break;
                for (uint32_t g : word) {
                    for (uint32_t i = 0; i < kGlyphW * kGlyphH; ++i) {
                        auto ink = font[g][i];
                        auto v = static_cast<uint8_t>(250 - ink * 220 / 255);
                        put(cx + i % kGlyphW, line + i / kGlyphW, v, v, v);
                    }
                    cx += kGlyphW;
                }
                cx += kGlyphW;
            }
        }
    }
    for (uint32_t y = 500; y < 1000; ++y)
        for (uint32_t x = 2200; x < 3000; ++x)
            put(x, y, static_cast<uint8_t>(x / 4 + rng() % 8), static_cast<uint8_t>(y / 3 + rng() % 8),
                static_cast<uint8_t>((x + y) / 8 + rng() % 8));
    return img;
}

void record_4k(benchmark::State& state, PngEncoding encoding, ParallelJobs* jobs) {
    testing::TempDir dir;
    testing::FakeClock clock;
    auto store = open_history_store(dir / "data").value();
    // Held as the content itself, as the clipboard and capture callers hand it over, so that no
    // iteration copies the 33 MB of pixels.
    ClipContent content = screenshot_4k();
    auto& pixels = std::get<RgbaImage>(content).pixels;
    uint32_t counter = 0;
    int64_t last_id = 0;
    for (auto _ : state) {
        // Stamp a counter into one pixel so every iteration records a new clip, not a duplicate.
        ++counter;
        std::copy_n(reinterpret_cast<const uint8_t*>(&counter), 3, pixels.begin());
        clock.advance(1);
        auto r = record_clip(*store, clock, content, std::nullopt, 5, std::nullopt, encoding, RecordHelp{.jobs = jobs});
        if (!r || !r->inserted) state.SkipWithError("record failed");
        last_id = r ? r->id : 0;
    }
    std::error_code ec;
    state.counters["png_kb"] =
        static_cast<double>(std::filesystem::file_size(clip_image_path(*store, last_id), ec) / 1024);
}

// As the program records: the PNG's parts are compressed on the calling thread and the executor's workers.
void BM_RecordImage4K(benchmark::State& state) {
    testing::TestLog log;
    Executor executor(log.logger);
    state.counters["threads"] = static_cast<double>(executor.jobs().width());
    record_4k(state, PngEncoding::Fast, &executor.jobs());
}
BENCHMARK(BM_RecordImage4K)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same on the calling thread alone, as on a machine with one processor.
void BM_RecordImage4K_OneThread(benchmark::State& state) { record_4k(state, PngEncoding::Fast, nullptr); }
BENCHMARK(BM_RecordImage4K_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_RecordImage4K_DefaultPng(benchmark::State& state) { record_4k(state, PngEncoding::CodecDefault, nullptr); }
BENCHMARK(BM_RecordImage4K_DefaultPng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Resident memory in KiB, or 0 where the system does not report it.
double resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// Pages through the whole history, searches it and reads every text of a store of N text clips plus
// N / 25 image clips. rss_growth_kb is how much resident memory that added: it stays flat as N grows,
// because no operation holds more than one page of rows or one image at a time.
void BM_HistoryMemory(benchmark::State& state) {
    const int clips = static_cast<int>(state.range(0));
    FilledStore f(clips);
    RgbaImage image{640, 400, std::vector<uint8_t>(640 * 400 * 4, 200)};
    for (int i = 0; i < clips / 25; ++i) {
        std::copy_n(reinterpret_cast<const uint8_t*>(&i), 4, image.pixels.begin());
        record_clip(*f.store, f.clock, image, std::nullopt, clips * 2).value();
    }
    double before = resident_kb();
    for (auto _ : state) {
        for (uint32_t offset = 0;; offset += 200) {
            auto page = history_list(*f.store, std::nullopt, offset, 200);
            if (!page || page->empty()) break;
            for (const Json& item : *page)
                benchmark::DoNotOptimize(history_get_text(*f.store, item["id"].get<int64_t>()));
        }
        benchmark::DoNotOptimize(history_list(*f.store, std::string("quartz"), 0, 50));
    }
    state.counters["rss_growth_kb"] = resident_kb() - before;
    state.counters["rss_kb"] = resident_kb();
}
BENCHMARK(BM_HistoryMemory)->Arg(1000)->Arg(5000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
