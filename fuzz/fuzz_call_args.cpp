// The strict reader of a page's arguments text, then the dispatcher's decoding of what it accepted:
// every text is accepted or refused with a message, an accepted value reads back to itself from its own
// JSON text, and every accepted call gets exactly one answer of the wire form.
#include <cstdint>
#include <future>
#include <string_view>

#include "commands/call_text.hpp"
#include "commands/dispatcher.hpp"

using namespace vornic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Logger log({});
    static Executor executor(log, 1, 1);
    static Dispatcher dispatcher = [] {
        Dispatcher d(executor);
        auto echo = [](const Invocation&) -> Result<Json> { return Json(); };
        d.add({.name = "history_list",
               .args = {{"query", ArgType::OptString}, {"offset", ArgType::U32}, {"limit", ArgType::U32}},
               .body = echo});
        d.add({.name = "history_activate", .args = {{"id", ArgType::I64}, {"mode", ArgType::String}}, .body = echo});
        d.add({.name = "history_clear", .args = {{"keepPinned", ArgType::Bool}}, .body = echo});
        d.add({.name = "settings_update", .args = {{"patch", ArgType::AnyJson}}, .body = echo});
        return d;
    }();
    static const char* names[] = {"history_list", "history_activate", "history_clear", "settings_update"};
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    auto args = read_call_args(text);
    if (!args) {
        if (args.error().empty()) __builtin_trap();
        return 0;
    }
    // What the reader keeps is plain JSON: its own text reads back to the same value.
    const std::string again = args->dump();
    auto reread = read_call_args(again);
    if (!reread || *reread != *args) __builtin_trap();

    std::promise<std::string> answer;
    auto future = answer.get_future();
    dispatcher.dispatch(Call{names[data[0] % 4], std::move(*args), {}, "popup"},
                        [&answer](Reply r) { answer.set_value(r.to_wire()); });
    const Json reply = Json::parse(future.get());
    if (reply.size() != 1 || (!reply.contains("ok") && !reply.contains("err"))) __builtin_trap();
    return 0;
}
