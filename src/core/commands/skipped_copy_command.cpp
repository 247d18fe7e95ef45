/*
 * Builds the JSON for a skipped copy and registers the command that takes the waiting one from the
 * shared state.
 */
#include "commands/skipped_copy_command.hpp"

#include "commands/dispatcher.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

const char* kind_name(SkippedCopy::Kind kind) {
    switch (kind) {
        case SkippedCopy::Kind::Text: return "text";
        case SkippedCopy::Kind::Image: return "image";
        case SkippedCopy::Kind::Files: return "files";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new kind lacks its case.
    return "text";
}

}  // namespace

Json skipped_copy_json(const SkippedCopy& copy) {
    Json out = Json::object();
    out["kind"] = kind_name(copy.kind);
    out["size"] = copy.size;
    out["limit"] = copy.limit;
    out["at"] = copy.at_ms;
    return out;
}

void register_skipped_copy_command(Dispatcher& d, AppState& state) {
    d.add({.name = "history_skipped", .args = {}, .body = [&state](const Invocation&) -> Result<Json> {
               auto copy = state.skipped_copy.take();
               return copy ? skipped_copy_json(*copy) : Json();
           }});
}

}  // namespace vornic
