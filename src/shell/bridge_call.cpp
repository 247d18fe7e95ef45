/*
 * Builds the Call in stages and returns at the first part that fails: headers first, then either
 * the decoded body or the parsed arguments. Each error text names the command and the part that
 * was refused.
 */
#include "bridge_call.hpp"

#include <QByteArray>

#include <fmt/format.h>

namespace vornic {
namespace {

std::expected<std::vector<uint8_t>, std::string> read_body(std::string_view base64) {
    // fromRawData wraps the caller's characters without copying them, so they must outlive the
    // decoding. With the abort flag one bad character fails the whole text instead of being
    // skipped.
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromRawData(base64.data(), qsizetype(base64.size())), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::unexpected(std::string("the body is not base64"));
    const QByteArray& bytes = *decoded;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

std::expected<Call, std::string> read_bridge_call(std::string window_label, std::string command,
                                                  std::string_view args_json,
                                                  std::optional<std::string_view> body_base64,
                                                  std::string_view headers_json) {
    Call call;
    call.command = std::move(command);
    call.window_label = std::move(window_label);

    auto headers = read_call_headers(headers_json);
    if (!headers)
        return std::unexpected(fmt::format("invalid headers for command `{}`: {}", call.command, headers.error()));
    call.headers = std::move(*headers);

    // A body that is present wins, even an empty one, which gives zero bytes: args_json is then
    // not read, so a malformed text there raises no error.
    if (body_base64) {
        auto body = read_body(*body_base64);
        if (!body) return std::unexpected(fmt::format("invalid body for command `{}`: {}", call.command, body.error()));
        call.body = std::move(*body);
        return call;
    }

    auto args = read_call_args(args_json);
    if (!args) return std::unexpected(fmt::format("invalid args for command `{}`: {}", call.command, args.error()));
    call.body = std::move(*args);
    return call;
}

}  // namespace vornic
