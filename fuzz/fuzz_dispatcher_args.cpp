// The dispatcher's argument decoder against arbitrary JSON: it must answer every call without
// crashing, and never run a body with arguments it rejected.
#include <cstdint>
#include <string_view>

#include "echo_dispatcher.hpp"

using namespace vornic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Json args = Json::parse(text, nullptr, false);
    if (args.is_discarded()) return 0;
    Json answer = Json::parse(fuzzing::answer_of(Call{fuzzing::kEchoCommands[data[0] % 4], args, {}, "popup"}));
    if (!answer.contains("ok") && !answer.contains("err")) __builtin_trap();
    return 0;
}
