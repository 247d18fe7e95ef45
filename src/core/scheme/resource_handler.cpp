#include "scheme/resource_handler.hpp"

#include <string>

#include "capture/capture_session.hpp"
#include "history/history_store.hpp"
#include "runtime/app_state.hpp"
#include "scheme/frame_bmp.hpp"
#include "scheme/frame_pixels.hpp"
#include "scheme/resource_path.hpp"

namespace vornic {

std::optional<ResponseBody> current_frame_bmp(AppState& state, std::string_view session_id) {
    // Encoded from the session's shared frame after the slot's lock is gone.
    const auto session = state.capture_session.current();
    if (!session || session->id != session_id || !session->frame) return std::nullopt;
    return encode_frame_bmp(*session->frame, BodyAllocator<uint8_t>(state.spare_frame_bmp));
}

std::optional<ResponseBody> current_frame_pixels(AppState& state, std::string_view session_id) {
    const auto session = state.capture_session.current();
    if (!session || session->id != session_id || !session->frame) return std::nullopt;
    // The same spare block as the BMP: a page asks for one of the two.
    return encode_frame_pixels(*session->frame, BodyAllocator<uint8_t>(state.spare_frame_bmp));
}

ResourceSources resource_sources(AppState& state) {
    ResourceSources sources;
    if (state.history) {
        sources.thumbs_dir = state.history->thumbs_dir();
        sources.images_dir = state.history->images_dir();
    }
    sources.frame_bmp = [&state](std::string_view id) { return current_frame_bmp(state, id); };
    sources.frame_pixels = [&state](std::string_view id) { return current_frame_pixels(state, id); };
    return sources;
}

void handle_resource_request(AppState& state, std::string_view raw_path,
                             std::function<void(ResourceResponse)> respond) {
    std::string path = decode_resource_path(raw_path);
    auto shared_respond = std::make_shared<std::function<void(ResourceResponse)>>(std::move(respond));
    auto started = state.services.threads.post(TaskPool::Requests, "resource-request",
                                               [&state, path = std::move(path), shared_respond] {
                                                   (*shared_respond)(route_resource(resource_sources(state), path));
                                               });
    if (!started) (*shared_respond)(not_found_response());
}

}  // namespace vornic
