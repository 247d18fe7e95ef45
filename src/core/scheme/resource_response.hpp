#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scheme/response_body.hpp"

namespace vornic {

// One answer on the vornic scheme. Headers are kept in the order they are sent: Content-Type,
// Cache-Control, Access-Control-Allow-Origin. The wildcard origin lets the overlay paint the frame as
// an anonymous cross-origin image and still export its canvas.
struct ResourceResponse {
    int status = 404;
    std::vector<std::pair<std::string, std::string>> headers;
    ResponseBody body;
};

inline constexpr const char* kCacheImmutable = "max-age=31536000, immutable";
inline constexpr const char* kCacheNone = "no-store";

inline ResourceResponse make_response(int status, std::string content_type, std::string cache_control,
                                      ResponseBody body) {
    return ResourceResponse{status,
                            {{"Content-Type", std::move(content_type)},
                             {"Cache-Control", std::move(cache_control)},
                             {"Access-Control-Allow-Origin", "*"}},
                            std::move(body)};
}

inline ResourceResponse not_found_response() { return make_response(404, "text/plain", kCacheNone, {}); }

}  // namespace vornic
