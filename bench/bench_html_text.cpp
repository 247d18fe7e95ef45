// The text of a copied HTML at the text limit's size (1 MiB), for a page as a browser copies it and for
// the shapes that would cost a naive scanner time in proportion to the square of the size: thousands of
// script elements, and thousands of "&" with no ";" after them.
#include <benchmark/benchmark.h>

#include <string>

#include "clipboard/cf_html.hpp"
#include "clipboard/html_text.hpp"

namespace vornic {
namespace {

constexpr size_t kSize = size_t{1} << 20;

std::string repeated(const std::string& unit) {
    std::string s;
    s.reserve(kSize + unit.size());
    while (s.size() < kSize)
        s += unit;
    return s;
}

void run(benchmark::State& state, const std::string& html) {
    for (auto _ : state)
        benchmark::DoNotOptimize(html_to_text(html));
    state.SetBytesProcessed(state.iterations() * int64_t(html.size()));
}

void BM_HtmlText_Page(benchmark::State& state) {
    run(state, repeated("<p style=\"color: rgb(0, 0, 0)\">Teks <b>tebal</b> dan <a href=\"https://contoh.id/\">tautan"
                        "</a> &amp; &#233;</p>\n"));
}
BENCHMARK(BM_HtmlText_Page)->Unit(benchmark::kMillisecond);

void BM_HtmlText_ManyScripts(benchmark::State& state) { run(state, repeated("<script>x</script>")); }
BENCHMARK(BM_HtmlText_ManyScripts)->Unit(benchmark::kMillisecond);

void BM_HtmlText_AmpersandsWithoutEnd(benchmark::State& state) { run(state, repeated("&")); }
BENCHMARK(BM_HtmlText_AmpersandsWithoutEnd)->Unit(benchmark::kMillisecond);

void BM_CfHtml_ParseFragment(benchmark::State& state) {
    const std::string document = *build_cf_html(repeated("<b>tebal</b> é "));
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(document.data()), document.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_cf_html(bytes));
    state.SetBytesProcessed(state.iterations() * int64_t(document.size()));
}
BENCHMARK(BM_CfHtml_ParseFragment)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornic
