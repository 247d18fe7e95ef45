#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "scheme/response_body.hpp"

#include "scheme/resource_response.hpp"

namespace vornic {

// What the routes read: the two image folders of the history store and the current capture frame.
struct ResourceSources {
    std::filesystem::path thumbs_dir;  // empty when there is no history store
    std::filesystem::path images_dir;
    // The current session's frame as BMP when the text is exactly the current session id; none
    // otherwise.
    std::function<std::optional<ResponseBody>(std::string_view session_id)> frame_bmp;
    // The same frame as raw pixels (`encode_frame_pixels`), on the same terms.
    std::function<std::optional<ResponseBody>(std::string_view session_id)> frame_pixels;
};

// A decimal 64-bit signed integer: an optional sign and one or more ASCII digits, nothing else.
std::optional<int64_t> parse_clip_id(std::string_view text);

// One of the textual UUID forms: 32 hexadecimal digits, the hyphenated 8-4-4-4-12 form, that form in
// braces, or that form after "urn:uuid:".
bool is_uuid_text(std::string_view text);

// Answers a decoded resource path: "thumb/<id>", "image/<id>", "frame/<session id>" or
// "pixels/<session id>", with leading
// and trailing slashes ignored. Everything else, and every failure, is a 404.
ResourceResponse route_resource(const ResourceSources& sources, std::string_view path);

}  // namespace vornic
