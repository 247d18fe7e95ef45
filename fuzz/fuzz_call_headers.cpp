// The request headers of a raw-body call as a page sends them (a JSON text), read strictly and handed
// to a command: a header the command reads is either "" or a value of visible ASCII and tabs that the
// page sent under that name in any letter case, never anything else.
#include <cstdint>
#include <future>
#include <string>
#include <string_view>

#include "commands/call_text.hpp"
#include "commands/dispatcher.hpp"
#include "text/ascii.hpp"

using namespace vornic;

namespace {

bool visible(std::string_view v) {
    for (unsigned char c : v)
        if (c != '\t' && (c < 32 || c > 126)) return false;
    return true;
}

bool sent(const std::map<std::string, std::string>& headers, std::string_view name, std::string_view value) {
    for (const auto& [k, v] : headers)
        if (ascii_lowercase(k) == name && v == value) return true;
    return false;
}

std::map<std::string, std::string> g_sent;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Logger log({});
    static Executor executor(log, 1, 1);
    static Dispatcher dispatcher = [] {
        Dispatcher d(executor);
        d.add({.name = "capture_commit",
               .args = {},
               .body = [](const Invocation& inv) -> Result<Json> {
                   for (const char* name : {"x-session-id", "x-action"}) {
                       const std::string value = inv.header(name);
                       if (!visible(value)) __builtin_trap();
                       if (!value.empty() && !sent(g_sent, name, value)) __builtin_trap();
                   }
                   return Json(inv.raw_body().size());
               },
               .raw_body = true});
        return d;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto headers = read_call_headers(text);
    if (!headers) {
        if (headers.error().empty()) __builtin_trap();
        return 0;
    }
    g_sent = *headers;
    std::promise<std::string> answer;
    auto future = answer.get_future();
    dispatcher.dispatch(Call{"capture_commit", std::vector<uint8_t>{0x89, 'P', 'N', 'G'}, *headers, "overlay"},
                        [&answer](Reply r) { answer.set_value(r.to_wire()); });
    if (future.get() != R"({"ok":4})") __builtin_trap();
    return 0;
}
