#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "scheme/resource_response.hpp"
#include "scheme/resource_routes.hpp"

namespace vornic {

struct AppState;

// The current capture session's frame as BMP when `session_id` is exactly its id (same length, same
// bytes). The session mutex is held while the frame is encoded, so a cancel or commit waits for it.
std::optional<ResponseBody> current_frame_bmp(AppState& state, std::string_view session_id);
// The same frame as raw pixels, on the same terms.
std::optional<ResponseBody> current_frame_pixels(AppState& state, std::string_view session_id);

// The history store's image folders and the capture frame, as the routes read them.
ResourceSources resource_sources(AppState& state);

// Handles one request on the vornic scheme: decodes the path on the caller's (the shell's) thread,
// then answers on a thread of the request pool, so a slow file or a large frame blocks neither the shell
// nor the commands. `respond` is called exactly once, from that thread; if the request cannot be
// queued it is called at once with a 404 rather than leaving the request unanswered.
void handle_resource_request(AppState& state, std::string_view raw_path, std::function<void(ResourceResponse)> respond);

}  // namespace vornic
