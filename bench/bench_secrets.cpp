// The secret detector on texts of the sizes clips have: a 1 KB message and a 1 MiB document, neither
// holding a secret (the whole text is looked at, every rule runs to its end).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "secrets/detect_secret.hpp"

namespace {

std::string ordinary_text(size_t size) {
    static const char* const kWords[] = {"rapat",
                                         "besok",
                                         "pukul",
                                         "10.30",
                                         "laporan",
                                         "Rp 25.000",
                                         "kirim",
                                         "the",
                                         "meeting",
                                         "getUserProfile(id);",
                                         "https://example.co.id/a?b=2",
                                         "/home/budi/Dokumen",
                                         "2027-01-02",
                                         "0812-3456-7890",
                                         "e3b0c44298fc1c14"};
    std::mt19937 rng(7);
    std::string s;
    while (s.size() < size) {
        s += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
        s += rng() % 12 == 0 ? '\n' : ' ';
    }
    s.resize(size);
    return s;
}

void BM_DetectSecret(benchmark::State& state) {
    const std::string text = ordinary_text(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vornic::detect_secret(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DetectSecret)->Arg(1024)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// Texts made of one rule's start over and over, as a hostile clipboard owner could offer: each rule
// stops early on a run it has seen, so these cost about as much as ordinary text.
void BM_DetectSecretRepeatedStarts(benchmark::State& state) {
    static const char* const kStarts[] = {"xoxb-", "token:", "glpat-", "eyJ", "://a:", "-----BEGIN ", "4111 ", "DE89 "};
    const std::string start = kStarts[state.range(0)];
    std::string text;
    while (text.size() < (1 << 20))
        text += start;
    for (auto _ : state)
        benchmark::DoNotOptimize(vornic::detect_secret(text));
    state.SetLabel(start);
}
BENCHMARK(BM_DetectSecretRepeatedStarts)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

}  // namespace
