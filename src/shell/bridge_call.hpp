#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "commands/call_text.hpp"
#include "commands/dispatcher.hpp"

namespace vornic {

// Turns what a page sent over the channel into the core's Call: the arguments text is read strictly
// (one JSON value, no member twice), the body, when there is one, is standard base64 of the raw bytes,
// and the headers text is one JSON object of string values. The error text is what the page is answered.
std::expected<Call, std::string> read_bridge_call(std::string window_label, std::string command,
                                                  std::string_view args_json,
                                                  std::optional<std::string_view> body_base64,
                                                  std::string_view headers_json);
// The same for a call with a body, given as the channel hands it over, UTF-16 text, decoded from there
// straight into the call's bytes.
std::expected<Call, std::string> read_bridge_call(std::string window_label, std::string command,
                                                  std::string_view args_json, std::u16string_view body_base64,
                                                  std::string_view headers_json);

}  // namespace vornic
