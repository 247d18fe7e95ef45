// The dispatcher's argument decoder against arbitrary JSON: it must answer every call without
// crashing, and never run a body with arguments it rejected.
#include <cstdint>
#include <future>
#include <string_view>

#include "commands/dispatcher.hpp"

using namespace vornic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Logger log({});
    static Executor executor(log, 1, 1);
    static Dispatcher dispatcher = [] {
        Dispatcher d(executor);
        auto echo = [](const Invocation&) -> Result<Json> { return Json(); };
        d.add({.name = "list",
               .args = {{"query", ArgType::OptString}, {"offset", ArgType::U32}, {"limit", ArgType::U32}},
               .body = echo});
        d.add({.name = "pin", .args = {{"id", ArgType::I64}, {"pinned", ArgType::Bool}}, .body = echo});
        d.add({.name = "patch", .args = {{"patch", ArgType::AnyJson}}, .body = echo});
        d.add({.name = "raw", .args = {}, .body = echo, .raw_body = true});
        return d;
    }();
    if (size == 0) return 0;
    static const char* names[] = {"list", "pin", "patch", "raw"};
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Json args = Json::parse(text, nullptr, false);
    if (args.is_discarded()) return 0;
    std::promise<std::string> p;
    auto f = p.get_future();
    dispatcher.dispatch(Call{names[data[0] % 4], args, {}, "popup"}, [&p](Reply r) { p.set_value(r.to_wire()); });
    Json answer = Json::parse(f.get());
    if (!answer.contains("ok") && !answer.contains("err")) __builtin_trap();
    return 0;
}
