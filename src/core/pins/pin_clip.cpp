#include "pins/pin_clip.hpp"

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "capture/capture_output.hpp"
#include "capture/edit_again.hpp"
#include "executor/executor.hpp"
#include "history/history_store.hpp"
#include "image/png.hpp"
#include "paste/history_activate.hpp"
#include "pins/pins_file.hpp"
#include "runtime/app_state.hpp"
#include "text/utf8_path.hpp"
#include "util/file_io.hpp"

namespace vornic {
namespace {

// The images of pins are bounded like a screenshot's.
constexpr uint64_t kPinDecodeLimitBytes = 512ull * 1024 * 1024;

Result<std::shared_ptr<const RgbaImage>> clip_picture(AppState& state, int64_t clip) {
    if (!state.history) return fail(AppError::not_found());
    auto stored = get_clip(*state.history, clip);
    if (!stored) return fail(stored.error());
    if (stored->kind != ClipKind::Image) return fail(AppError::not_found());
    auto bytes = read_file(clip_image_path(*state.history, clip));
    if (!bytes) return fail(bytes.error());
    auto image = decode_png(*bytes, kPinDecodeLimitBytes);
    if (!image) return fail(AppError::internal(image.error().detail()));
    return std::make_shared<const RgbaImage>(std::move(*image));
}

void keep_list(AppState& state) {
    state.pins.keep([&state](const std::vector<PinnedClip>& pins) {
        std::vector<KeptPin> kept;
        for (const PinnedClip& p : pins)
            kept.push_back(KeptPin{p.clip, p.place});
        if (auto written = write_pins_file(state.data_dir, kept); !written)
            state.services.log.warn(log_target::app, "could not keep the list of pins: {}", written.error().message());
    });
}

Status save_clip_picture(AppState& state, int64_t clip) {
    const Settings settings = state.settings.snapshot();
    auto pictures = state.services.folders.pictures();
    auto folder = capture_save_folder(settings.capture.save_dir, pictures ? std::optional(*pictures) : std::nullopt);
    if (!folder) return fail(AppError::internal("no folder to save the picture in"));
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    if (ec) return fail(AppError::io(ec, path_to_valid_utf8(*folder)));
    auto bytes = read_file(clip_image_path(*state.history, clip));
    if (!bytes) return fail(bytes.error());
    const auto path = unused_capture_path(
        *folder, expand_file_name_pattern(settings.capture.file_name_pattern, state.services.clock.local_now()));
    if (auto written = write_file(path, *bytes); !written) return written;
    state.services.log.info(log_target::capture, "saved the pinned picture to {}", path_to_valid_utf8(path));
    return {};
}

// Notes a move or a close in the list; the pin as it was before, none when it is not listed (closed).
std::optional<PinnedClip> note_pin_event(AppState& state, const PinEvent& event) {
    auto pinned = state.pins.get(event.pin);
    if (!pinned) return std::nullopt;
    if (event.request == PinRequest::Moved) state.pins.move(event.pin, event.place);
    if (event.request == PinRequest::Closed) state.pins.remove(event.pin);
    return pinned;
}

// What the request asks beyond the list: its file written again, the clip copied, saved or opened.
void carry_out_pin_event(AppState& state, const PinEvent& event, const PinnedClip& pinned) {
    auto& log = state.services.log;
    switch (event.request) {
        case PinRequest::Moved:
        case PinRequest::Closed: keep_list(state); return;
        case PinRequest::Copy:
            if (auto copied = history_activate(state, pinned.clip, "copy"); !copied)
                log.warn(log_target::app, "could not copy the pinned picture: {}", copied.error().message());
            return;
        case PinRequest::Save:
            if (auto saved = save_clip_picture(state, pinned.clip); !saved)
                log.warn(log_target::capture, "could not save the pinned picture: {}", saved.error().message());
            return;
        case PinRequest::EditAgain:
            if (auto opened = edit_clip_again(state, pinned.clip); !opened)
                log.warn(log_target::capture, "could not open the pinned picture: {}", opened.error().message());
            return;
    }
}

Status show(AppState& state, int64_t pin, int64_t clip, const PinPlace& place) {
    auto picture = clip_picture(state, clip);
    if (!picture) return fail(picture.error());
    if (auto shown = state.services.pins->show_pin(pin, std::move(*picture), place); !shown)
        return fail(AppError::internal(shown.error()));
    return {};
}

// The list of the pins open at the last exit; empty when there is none or it cannot be read.
std::vector<KeptPin> read_kept_pins(AppState& state) {
    const auto path = pins_file_path(state.data_dir);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};  // no list yet
    if (const auto size = std::filesystem::file_size(path, ec); ec || size > kPinsFileMaxBytes) {
        state.services.log.warn(log_target::app, "the list of pins is not read: it has more than {} bytes",
                                kPinsFileMaxBytes);
        return {};
    }
    auto text = read_file<std::string>(path);
    if (!text) return {};
    auto kept = read_pins_text(*text);
    if (!kept) {
        state.services.log.warn(log_target::app, "the list of pins is not read: {}", kept.error());
        return {};
    }
    return std::move(*kept);
}

}  // namespace

Result<int64_t> open_pin(AppState& state, int64_t clip, std::optional<PinPlace> place) {
    if (state.services.pins == nullptr) return fail(AppError::internal("pins are not shown on this system"));
    if (!place) {
        auto pointer = state.services.screens.pointer_position();
        if (!pointer) return fail(AppError::internal(pointer.error()));
        place = PinPlace{pointer->x + kPinPointerGap, pointer->y + kPinPointerGap, 1.0};
    }
    // Checked before the pin is listed: a clip that cannot be shown leaves no pin behind.
    auto picture = clip_picture(state, clip);
    if (!picture) return fail(picture.error());
    const int64_t pin = state.pins.add(clip, *place);
    if (auto shown = state.services.pins->show_pin(pin, std::move(*picture), *place); !shown) {
        state.pins.remove(pin);
        return fail(AppError::internal(shown.error()));
    }
    keep_list(state);
    return pin;
}

void handle_pin_event(AppState& state, const PinEvent& event) {
    if (const auto pinned = note_pin_event(state, event)) carry_out_pin_event(state, event, *pinned);
}

void start_pins(AppState& state, bool restore) {
    if (state.services.pins == nullptr) return;
    // The list follows the windows' events in their order, at once; the rest waits for the pool.
    state.services.pins->on_pin_event([&state](const PinEvent& event) {
        const auto pinned = note_pin_event(state, event);
        if (!pinned) return;
        state.services.executor.spawn_blocking(
            [&state, event, clip = *pinned] { carry_out_pin_event(state, event, clip); });
    });
    if (!restore) return;
    // The pins are listed at once, so that a pin the user opens meanwhile is written beside them; their
    // pictures are read and decoded on the pool, so that a start with large pins shows the tray and
    // answers shortcuts without waiting for them.
    std::vector<std::pair<int64_t, KeptPin>> listed;
    for (const KeptPin& k : read_kept_pins(state))
        listed.emplace_back(state.pins.add(k.clip, k.place), k);
    if (listed.empty()) return;
    state.services.executor.spawn_blocking([&state, listed = std::move(listed)] {
        for (const auto& [pin, k] : listed) {
            // A clip deleted since is no pin any more.
            if (auto shown = show(state, pin, k.clip, k.place); !shown) state.pins.remove(pin);
        }
        keep_list(state);
    });
}

}  // namespace vornic
