/*
 * Builds a Call in one template that both public overloads share, so UTF-8 and UTF-16 base64 go
 * through the same steps. Headers are read first, then either the body or the arguments fill
 * call.body. The first part that fails ends the reading with an error text naming the command.
 */
#include "bridge_call.hpp"

#include <fmt/format.h>

#include "text/base64.hpp"

namespace vornic {
namespace {

template <typename Text>
std::expected<Call, std::string> read_call(std::string window_label, std::string command, std::string_view args_json,
                                           std::optional<Text> body_base64, std::string_view headers_json) {
    Call call;
    // Moved before anything is parsed: the error texts below take the name from call.command, as
    // the parameter is empty-handed from here on.
    call.command = std::move(command);
    call.window_label = std::move(window_label);

    auto headers = read_call_headers(headers_json);
    if (!headers)
        return std::unexpected(fmt::format("invalid headers for command `{}`: {}", call.command, headers.error()));
    call.headers = std::move(*headers);

    // A body takes the place of the arguments: args_json is then not looked at, not even for
    // errors. Presence decides, not length, so an empty text still takes this branch.
    if (body_base64) {
        auto body = decode_base64(*body_base64);
        if (!body)
            return std::unexpected(fmt::format("invalid body for command `{}`: the body is not base64", call.command));
        call.body = std::move(*body);
        return call;
    }

    auto args = read_call_args(args_json);
    if (!args) return std::unexpected(fmt::format("invalid args for command `{}`: {}", call.command, args.error()));
    call.body = std::move(*args);
    return call;
}

}  // namespace

std::expected<Call, std::string> read_bridge_call(std::string window_label, std::string command,
                                                  std::string_view args_json,
                                                  std::optional<std::string_view> body_base64,
                                                  std::string_view headers_json) {
    return read_call(std::move(window_label), std::move(command), args_json, body_base64, headers_json);
}

std::expected<Call, std::string> read_bridge_call(std::string window_label, std::string command,
                                                  std::string_view args_json, std::u16string_view body_base64,
                                                  std::string_view headers_json) {
    // Wrapped by hand because Text is deduced from the optional, and deduction does not convert a
    // bare view into one.
    return read_call(std::move(window_label), std::move(command), args_json, std::optional(body_base64), headers_json);
}

}  // namespace vornic
