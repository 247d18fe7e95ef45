#include "bridge_call.hpp"

#include <QByteArray>

#include <fmt/format.h>

#include "settings/settings_text.hpp"

namespace vornic {
namespace {

std::expected<std::map<std::string, std::string>, std::string> read_headers(std::string_view text) {
    std::map<std::string, std::string> headers;
    if (text.empty()) return headers;
    auto parsed = parse_settings_text(text, 1);
    if (!parsed) return std::unexpected(parsed.error());
    const Json& value = parsed->value;
    if (value.is_null()) return headers;
    if (!value.is_object()) return std::unexpected(std::string("expected an object of header values"));
    for (const auto& [name, v] : value.items()) {
        if (!v.is_string()) return std::unexpected(fmt::format("header {} is not a string", Json(name).dump()));
        headers.emplace(name, v.get<std::string>());
    }
    return headers;
}

std::expected<std::vector<uint8_t>, std::string> read_body(std::string_view base64) {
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

    auto headers = read_headers(headers_json);
    if (!headers)
        return std::unexpected(fmt::format("invalid headers for command `{}`: {}", call.command, headers.error()));
    call.headers = std::move(*headers);

    if (body_base64) {
        auto body = read_body(*body_base64);
        if (!body) return std::unexpected(fmt::format("invalid body for command `{}`: {}", call.command, body.error()));
        call.body = std::move(*body);
        return call;
    }

    // An empty text stands for no arguments, like an empty object.
    if (args_json.empty()) {
        call.body = Json::object();
        return call;
    }
    auto args = parse_settings_text(args_json, kArgsKeptDepth);
    if (!args) return std::unexpected(fmt::format("invalid args for command `{}`: {}", call.command, args.error()));
    call.body = std::move(args->value);
    return call;
}

}  // namespace vornic
