#pragma once

// A dispatcher whose commands carry the argument rules of the program's own commands (one of each
// argument type, and a raw-body one) and answer null: what the fuzz targets check is the decoding in
// front of the bodies, not the bodies.
#include <future>
#include <string>

#include "commands/dispatcher.hpp"

namespace vornic::fuzzing {

inline const char* const kEchoCommands[] = {"history_list", "history_set_pinned", "settings_update", "capture_commit"};

inline Dispatcher& echo_dispatcher() {
    static Logger log({});
    static Executor executor(log, 1, 1);
    static Dispatcher dispatcher = [] {
        Dispatcher d(executor);
        auto echo = [](const Invocation&) -> Result<Json> { return Json(); };
        d.add({.name = "history_list",
               .args = {{"query", ArgType::OptString}, {"offset", ArgType::U32}, {"limit", ArgType::U32}},
               .body = echo});
        d.add({.name = "history_set_pinned", .args = {{"id", ArgType::I64}, {"pinned", ArgType::Bool}}, .body = echo});
        d.add({.name = "settings_update", .args = {{"patch", ArgType::AnyJson}}, .body = echo});
        d.add({.name = "capture_commit", .args = {}, .body = echo, .raw_body = true});
        return d;
    }();
    return dispatcher;
}

// Dispatches the call and waits for its one answer, in the wire form.
inline std::string answer_of(Call call) {
    std::promise<std::string> answer;
    auto future = answer.get_future();
    echo_dispatcher().dispatch(std::move(call), [&answer](Reply r) { answer.set_value(r.to_wire()); });
    return future.get();
}

}  // namespace vornic::fuzzing
