#include "capture/start_capture.hpp"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "capture/cancel_capture.hpp"
#include "capture/capture_overlay.hpp"
#include "capture/capture_session.hpp"
#include "runtime/app_state.hpp"
#include "util/uuid.hpp"
#include "windows/window_labels.hpp"

namespace vornic {
namespace {

// The pixels of the last frame that was let go, when this monitor has their size; taken before the
// capture slot's lock, since the spare buffer has a lock of its own.
std::vector<uint8_t> frame_memory(AppState& state, const Monitor& monitor) {
    const size_t frame_bytes = size_t(std::max(monitor.rect.width, 0)) * size_t(std::max(monitor.rect.height, 0)) * 4;
    return state.spare_frame_pixels->take(frame_bytes);
}

// Grabs the monitor into the memory and builds the session around its frame. Called with the capture
// slot's lock held, so two overlapping starts cannot both get here.
Result<std::shared_ptr<CaptureSession>> freeze_monitor(AppState& state, const Monitor& monitor,
                                                       std::vector<uint8_t>& memory, CaptureMode mode) {
    auto& services = state.services;
    auto image = services.grabber.grab(monitor.rect, std::move(memory));
    if (!image) return fail(AppError::capture(image.error()));
    if (image->pixels.size() != size_t(image->width) * image->height * 4)
        return fail(AppError::capture("the grabbed image does not match its size"));

    auto session = std::make_shared<CaptureSession>();
    session->id = new_uuid(services.random);
    session->mode = mode;
    session->scale_factor = monitor.scale_factor.value_or(1.0);
    session->x = monitor.rect.x;
    session->y = monitor.rect.y;
    session->width = image->width;
    session->height = image->height;
    // When the last holder lets go of the frame, its pixels are kept for the next grab.
    session->frame = std::shared_ptr<const RgbaImage>(new RgbaImage(std::move(*image)),
                                                      [spare = state.spare_frame_pixels](RgbaImage* frame) {
                                                          spare->give(std::move(frame->pixels));
                                                          delete frame;
                                                      });
    return session;
}

void start_watchdog(AppState& state, const std::string& session_id) {
    auto started = state.services.threads.spawn("capture-watchdog", [&state, session_id] {
        state.services.threads.name_current("capture-watchdog");
        watch_overlay(state, session_id);
    });
    // The capture still works; only the safety net for a page that never shows itself is missing.
    if (!started)
        state.services.log.warn(log_target::capture, "could not start the overlay watchdog: {}", started.error());
}

}  // namespace

Status start_capture(AppState& state, CaptureMode mode) {
    const auto pointer_read = state.services.screens.pointer_position();
    if (!pointer_read) return fail(AppError::internal(pointer_read.error()));
    const Point pointer = *pointer_read;

    // A second press while a capture is on screen ends it.
    if (state.capture_session.current()) {
        cancel_capture(state);
        return {};
    }
    const auto monitor = state.services.screens.monitor_at(pointer);
    if (!monitor) return fail(AppError::capture(fmt::format("no monitor at ({}, {})", pointer.x, pointer.y)));
    auto memory = frame_memory(state, *monitor);
    auto frozen = state.capture_session.fill_if_empty([&] { return freeze_monitor(state, *monitor, memory, mode); });
    if (!frozen) {
        // Another start got there first: its capture is ended like the one of a second press.
        state.spare_frame_pixels->give(std::move(memory));
        cancel_capture(state);
        return {};
    }
    if (!*frozen) return fail(frozen->error());
    const std::shared_ptr<CaptureSession> session = std::move(**frozen);

    // The overlay is created only after the slot's lock is released; its shell calls may wait for the
    // UI thread.
    if (auto opened = open_overlay_window(state, session->x, session->y, session->width, session->height); !opened) {
        state.capture_session.clear_if_same(session);
        return opened;
    }
    start_watchdog(state, session->id);
    return {};
}

void watch_overlay(AppState& state, const std::string& session_id) {
    state.services.sleeper.sleep_ms(kOverlayWatchdogMs);
    if (const auto session = state.capture_session.current(); !session || session->id != session_id) return;
    // Asked outside the slot's lock: the shell may answer on the UI thread. A failed query counts as hidden.
    if (state.services.shell.is_visible(std::string(kOverlayLabel))) return;
    // Cancel only if the session is still this one: it may have been replaced while the shell answered.
    if (!cancel_capture_session(state, session_id)) return;
    state.services.log.warn(log_target::capture, "overlay never became visible, cancelling capture session");
}

}  // namespace vornic
