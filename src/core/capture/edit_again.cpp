/*
 * Reopens a recorded screenshot in the overlay as if it had just been captured. read_edit_opening
 * loads either the unannotated pixels with their annotations' document or, failing that, the
 * finished picture alone. edit_clip_again lays those pixels on a monitor-sized frame with
 * place_on_frame, works out where the picture's own rectangle landed, and puts the frame in the
 * capture session slot before opening the overlay. The slot has to be filled first, because the
 * overlay and its watchdog belong to the session in it.
 */
#include "capture/edit_again.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "capture/cancel_capture.hpp"
#include "capture/capture_overlay.hpp"
#include "capture/capture_session.hpp"
#include "capture/commit_capture.hpp"
#include "capture/edit_document.hpp"
#include "capture/start_capture.hpp"
#include "history/clip_edit_files.hpp"
#include "history/history_store.hpp"
#include "image/png.hpp"
#include "runtime/app_state.hpp"
#include "util/file_io.hpp"
#include "util/uuid.hpp"

namespace vornic {
namespace {

Result<RgbaImage> decode_picture(std::span<const uint8_t> png) {
    auto image = decode_png(png, kCaptureDecodeLimitBytes);
    if (!image) return fail(AppError::internal(image.error().detail()));
    return image;
}

Json placed_json(const Placed& p) { return Json{{"x", p.x}, {"y", p.y}, {"w", p.width}, {"h", p.height}}; }

}  // namespace

// Trouble with the kept parts does not fail the call: it is logged, named in the notice, and the
// clip's finished picture is used instead. A clip that simply has no parts takes the same path
// without a notice. NotFound covers a missing history and clips that are not images.
Result<EditOpening> read_edit_opening(AppState& state, int64_t clip_id) {
    if (!state.history) return fail(AppError::not_found());
    HistoryStore& store = *state.history;
    auto clip = get_clip(store, clip_id);
    if (!clip) return fail(clip.error());
    if (clip->kind != ClipKind::Image) return fail(AppError::not_found());

    EditOpening opening;
    // Stays null unless the parts prove usable; edit_clip_again tells the two cases apart by
    // testing for an object.
    opening.document = nullptr;
    auto parts = load_clip_edit(store, clip_id, kEditDocumentMaxBytes);
    if (!parts) {
        state.services.log.warn(log_target::capture, "the parts of clip {} cannot be read: {}", clip_id,
                                parts.error().message());
        opening.notice = "unreadable";
    } else if (*parts) {
        auto doc = read_edit_document((*parts)->document);
        if (!doc) {
            state.services.log.warn(log_target::capture, "the annotations of clip {} are not opened: {}", clip_id,
                                    doc.error().message);
            opening.notice = doc.error().newer ? "newer" : "unreadable";
        } else {
            auto source = decode_picture((*parts)->source_png);
            // With a context the kept pixels cover that larger rectangle, otherwise just the
            // source. Their size must match exactly, since the document's coordinates refer to
            // them.
            const EditSource kept = doc->context.value_or(doc->source);
            if (source && source->width == kept.width && source->height == kept.height) {
                opening.pixels = std::move(*source);
                opening.document = edit_document_json(*doc);
                return opening;
            }
            state.services.log.warn(log_target::capture, "the unannotated picture of clip {} does not fit its document",
                                    clip_id);
            opening.notice = "unreadable";
        }
    }
    auto bytes = read_file(clip_image_path(store, clip_id));
    if (!bytes) return fail(bytes.error());
    auto picture = decode_picture(*bytes);
    if (!picture) return fail(picture.error());
    opening.pixels = std::move(*picture);
    return opening;
}

// Paints the whole frame with the backdrop, then copies the picture in and returns the rectangle
// it took. A picture larger than the frame loses its right and bottom parts. One that would stick
// out is shifted back: 800 pixels wide, asked for at x 1500 on a 1920 frame, it lands at min(1500,
// 1120) = 1120.
Placed place_on_frame(RgbaImage& frame, const RgbaImage& picture, uint32_t at_x, uint32_t at_y) {
    Placed p;
    p.width = std::min(picture.width, frame.width);
    p.height = std::min(picture.height, frame.height);
    p.x = std::min(at_x, frame.width - p.width);
    p.y = std::min(at_y, frame.height - p.height);
    // One row of backdrop, copied into every row: a 4K frame is 33 MB.
    const size_t stride = size_t(frame.width) * 4;
    if (frame.height > 0 && frame.pixels.size() >= stride * frame.height) {
        for (size_t i = 0; i < stride; i += 4) {
            frame.pixels[i] = frame.pixels[i + 1] = frame.pixels[i + 2] = kEditBackdrop;
            frame.pixels[i + 3] = 255;
        }
        for (uint32_t row = 1; row < frame.height; ++row)
            std::memcpy(frame.pixels.data() + row * stride, frame.pixels.data(), stride);
    }
    // Source rows advance by the picture's full width while only p.width pixels are copied, so a
    // cropped picture is cut at the right and not skewed.
    for (uint32_t row = 0; row < p.height; ++row)
        std::memcpy(frame.pixels.data() + (size_t(p.y + row) * frame.width + p.x) * 4,
                    picture.pixels.data() + size_t(row) * picture.width * 4, size_t(p.width) * 4);
    return p;
}

// The clip is loaded and the monitor found before a running capture is cancelled, so a failure in
// either leaves that capture on the screen.
Status edit_clip_again(AppState& state, int64_t clip_id) {
    auto opening = read_edit_opening(state, clip_id);
    if (!opening) return fail(opening.error());

    const auto pointer = state.services.screens.pointer_position();
    if (!pointer) return fail(AppError::internal(pointer.error()));
    const auto monitor = state.services.screens.monitor_at(*pointer);
    // Positive sizes are required further down, where they are cast to unsigned and width - 1 and
    // height - 1 are taken.
    if (!monitor || monitor->rect.width <= 0 || monitor->rect.height <= 0)
        return fail(AppError::capture(fmt::format("no monitor at ({}, {})", pointer->x, pointer->y)));

    // One capture at a time: the one on the screen gives way to the picture asked for.
    if (state.capture_session.current()) cancel_capture(state);

    const uint32_t width = uint32_t(monitor->rect.width);
    const uint32_t height = uint32_t(monitor->rect.height);
    RgbaImage frame{width, height, state.spare_frame_pixels->take(size_t(width) * height * 4)};
    // Resizing keeps the values the buffer came with; place_on_frame paints over them, so nothing
    // of an earlier frame shows through.
    frame.pixels.resize(size_t(width) * height * 4);
    // The kept pixels go where they were taken; the picture's own rectangle lies inside them.
    uint32_t at_x = 0, at_y = 0, inner_x = 0, inner_y = 0;
    uint32_t inner_w = opening->pixels.width, inner_h = opening->pixels.height;
    if (opening->document.is_object()) {
        const Json& source = opening->document["source"];
        const Json& kept = opening->document.contains("context") ? opening->document["context"] : source;
        at_x = kept["x"].get<uint32_t>();
        at_y = kept["y"].get<uint32_t>();
        // The offset of the picture inside the kept pixels. These are unsigned, so the source's
        // corner must not lie left of or above the context's.
        inner_x = source["x"].get<uint32_t>() - at_x;
        inner_y = source["y"].get<uint32_t>() - at_y;
        inner_w = source["w"].get<uint32_t>();
        inner_h = source["h"].get<uint32_t>();
    }
    const Placed laid = place_on_frame(frame, opening->pixels, at_x, at_y);
    Placed placed;
    // The offset is applied to where the pixels really landed. Kept pixels of 1900x900 taken at
    // (100, 50), with the picture at (300, 200), land at (20, 50) on a 1920x1080 frame; the inner
    // offset (200, 150) then gives (220, 200). The limits keep the rectangle within the frame even
    // when the pixels were cropped.
    placed.x = std::min(laid.x + inner_x, width - 1);
    placed.y = std::min(laid.y + inner_y, height - 1);
    placed.width = std::min(inner_w, width - placed.x);
    placed.height = std::min(inner_h, height - placed.y);

    auto session = std::make_shared<CaptureSession>();
    session->id = new_uuid(state.services.random);
    session->mode = CaptureMode::Region;
    session->scale_factor = monitor->scale_factor.value_or(1.0);
    session->x = monitor->rect.x;
    session->y = monitor->rect.y;
    session->width = width;
    session->height = height;
    session->edit = Json{{"clipId", clip_id},
                         {"placed", placed_json(placed)},
                         {"document", std::move(opening->document)},
                         {"notice", opening->notice ? Json(*opening->notice) : Json(nullptr)}};
    // When the last holder lets go, the deleter hands the pixel buffer back for a later frame
    // instead of freeing it. The image is created non-const so that its pixels can be moved out.
    session->frame = std::shared_ptr<const RgbaImage>(new RgbaImage(std::move(frame)),
                                                      [spare = state.spare_frame_pixels](RgbaImage* f) {
                                                          spare->give(std::move(f->pixels));
                                                          delete f;
                                                      });
    auto filled =
        state.capture_session.fill_if_empty([&]() -> Result<std::shared_ptr<CaptureSession>> { return session; });
    // A capture started at the same moment keeps the screen.
    if (!filled) return {};
    // Without a window no destroy handler would end the session, so it is removed here, and only
    // if the slot still holds this one.
    if (auto opened = open_overlay_window(state, session->x, session->y, session->width, session->height); !opened) {
        state.capture_session.clear_if_same(session);
        return opened;
    }
    // The id is copied into the thread, which ties the watch to this session and not to a later
    // one. A thread that cannot start is only logged; the overlay stays open.
    auto started = state.services.threads.spawn("capture-watchdog", [&state, id = session->id] {
        state.services.threads.name_current("capture-watchdog");
        watch_overlay(state, id);
    });
    if (!started)
        state.services.log.warn(log_target::capture, "could not start the overlay watchdog: {}", started.error());
    return {};
}

}  // namespace vornic
