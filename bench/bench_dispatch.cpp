// One command's round trip through the dispatcher: decode, task hand-off, answer on the wire.
#include <benchmark/benchmark.h>

#include <future>

#include "commands/dispatcher.hpp"

using namespace vornic;

// Measures a call from dispatch to its wire-form answer, with the executor's start-up and the
// parsing of the JSON arguments kept outside the timed loop.
static void BM_DispatchRoundTrip(benchmark::State& state) {
    Logger log({});
    Executor executor(log, 2, 1);
    Dispatcher d(executor);
    d.add({.name = "history_list",
           .args = {{"query", ArgType::OptString}, {"offset", ArgType::U32}, {"limit", ArgType::U32}},
           .body = [](const Invocation& inv) -> Result<Json> { return Json(inv.u32("limit")); }});
    const Json args = Json::parse(R"({"query": "abc", "offset": 0, "limit": 50})");
    for (auto _ : state) {
        // A promise can be set only once, so each iteration makes its own; the blocking get below
        // keeps one call in flight at a time.
        std::promise<std::string> p;
        auto f = p.get_future();
        d.dispatch(Call{"history_list", args, {}, "popup"}, [&p](Reply r) { p.set_value(r.to_wire()); });
        benchmark::DoNotOptimize(f.get());
    }
}
BENCHMARK(BM_DispatchRoundTrip);
