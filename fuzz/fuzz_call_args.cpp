// The strict reader of a page's arguments text, then the dispatcher's decoding of what it accepted:
// every text is accepted or refused with a message, an accepted value reads back to itself from its own
// JSON text, and every accepted call gets exactly one answer of the wire form.
#include <cstdint>
#include <string_view>

#include "commands/call_text.hpp"
#include "echo_dispatcher.hpp"

using namespace vornic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    auto args = read_call_args(text);
    if (!args) {
        if (args.error().empty()) __builtin_trap();
        return 0;
    }
    // What the reader keeps is plain JSON: its own text reads back to the same value.
    auto reread = read_call_args(args->dump());
    if (!reread || *reread != *args) __builtin_trap();

    const Json reply =
        Json::parse(fuzzing::answer_of(Call{fuzzing::kEchoCommands[data[0] % 4], std::move(*args), {}, "popup"}));
    if (reply.size() != 1 || (!reply.contains("ok") && !reply.contains("err"))) __builtin_trap();
    return 0;
}
