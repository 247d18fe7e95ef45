#include "capture/commit_capture.hpp"

#include <fmt/format.h>

#include "capture/cancel_capture.hpp"
#include "capture/capture_output.hpp"
#include "capture/capture_session.hpp"
#include "capture/edit_parts.hpp"
#include "capture/capture_text.hpp"
#include "capture/save_failure_notice.hpp"
#include "clipboard/self_write.hpp"
#include "executor/executor.hpp"
#include "history/clip_hash.hpp"
#include "history/history_events.hpp"
#include "history/image_recognition.hpp"
#include "history/record_clip.hpp"
#include "image/png.hpp"
#include "runtime/app_state.hpp"
#include "text/utf8_path.hpp"
#include "util/file_io.hpp"

namespace vornic {
namespace {

// The PNG header names the size before anything is decoded; a picture past the memory limit is refused
// without allocating it.
Status check_decoded_size(std::span<const uint8_t> png) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Data too short for the width and height fields, or without the signature, passes here and is
    // left for decode_png to judge.
    if (png.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), png.begin())) return {};
    auto be32 = [&](size_t at) {
        return (uint32_t(png[at]) << 24) | (uint32_t(png[at + 1]) << 16) | (uint32_t(png[at + 2]) << 8) | png[at + 3];
    };
    const uint64_t bytes = uint64_t(be32(16)) * be32(20) * 4;
    // For example, 20000x10000 needs 800,000,000 bytes and is refused, while 16384x8192 needs
    // exactly 536,870,912 and passes.
    if (bytes > kCaptureDecodeLimitBytes)
        return fail(AppError::internal(fmt::format("image of {} bytes exceeds the 512 MiB decoding limit", bytes)));
    return {};
}

Result<std::optional<std::string>> save_picture(AppState& state, const CaptureSettings& capture,
                                                std::span<const uint8_t> png) {
    auto pictures = state.services.folders.pictures();
    auto folder = capture_save_folder(capture.save_dir, pictures ? std::optional(*pictures) : std::nullopt);
    // No known folder is not a failure: the empty optional ends up as a null filePath in the
    // answer.
    if (!folder) return std::optional<std::string>();

    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    if (ec) return fail(AppError::io(ec, path_to_valid_utf8(*folder)));

    const std::string name = expand_file_name_pattern(capture.file_name_pattern, state.services.clock.local_now());
    const auto path = unused_capture_path(*folder, name);
    if (auto written = write_file(path, png); !written) return fail(written.error());
    // The answer is JSON text: a folder named in a legacy encoding must not make it unwritable after the
    // file and the clip exist, so invalid sequences of the name become U+FFFD there.
    return std::optional<std::string>(path_to_valid_utf8(path));
}

}  // namespace

Result<CommitResult> commit_capture(AppState& state, std::string_view session_id, std::string_view action,
                                    std::span<const uint8_t> png, std::optional<std::string_view> document) {
    return commit_capture(state, session_id, action,
                          std::make_shared<const std::vector<uint8_t>>(png.begin(), png.end()), document);
}

Result<CommitResult> commit_capture(AppState& state, std::string_view session_id, std::string_view action,
                                    std::shared_ptr<const std::vector<uint8_t>> png_body,
                                    std::optional<std::string_view> document) {
    const auto session = state.capture_session.current();
    if (!session || session->id != session_id) return fail(AppError::no_session());
    // The frame is held past the session's end only when the picture's parts are to be kept from it.
    std::shared_ptr<const RgbaImage> frame = document ? session->frame : nullptr;
    cancel_capture(state);

    const Settings settings = state.settings.snapshot();

    static const std::vector<uint8_t> kNothing;
    const std::span<const uint8_t> png = png_body ? std::span<const uint8_t>(*png_body) : kNothing;
    if (auto size = check_decoded_size(png); !size) return fail(size.error());
    auto image = decode_png(png);
    if (!image) return fail(AppError::internal(image.error().detail()));
    if (action == "text") {
        if (auto copied = copy_capture_text(state, *image); !copied) return fail(copied.error());
        return CommitResult{};
    }
    const Hash32 hash = clip_hash_image(image->width, image->height, image->pixels);

    if (settings.capture.copy_to_clipboard) {
        mark_self_write(state, hash, true);
        if (auto w = state.services.clipboard_writer.write_png(png_body, &*image); !w) return fail(w.error());
    }

    CommitResult result;
    // A file that cannot be written (the folder is a file, read-only, full) does not cost the picture:
    // it is still recorded, and the user hears of it, since its overlay has already closed. When
    // neither the clipboard nor the history was to take it, the history does, or it would be lost.
    std::optional<AppError> save_error;
    if (action == "save" || settings.capture.save_to_disk) {
        auto saved = save_picture(state, settings.capture, png);
        if (saved)
            result.file_path = *saved;
        else
            save_error = saved.error();
    }

    std::optional<AppError> record_error;
    // A pinned picture is shown from its clip, so "pin" always records one.
    if (settings.capture.add_to_history || action == "pin" || (save_error && !settings.capture.copy_to_clipboard)) {
        const uint32_t width = image->width;
        const uint32_t height = image->height;
        auto recorded = record_clip(*state.history, state.services.clock, ClipContent{std::move(*image)},
                                    std::string(kCaptureSourceApp), settings.history.max_items, png, PngEncoding::Fast,
                                    RecordHelp{.hash = hash, .jobs = &state.services.executor.jobs()});
        if (recorded && frame && document) keep_edit_parts(state, recorded->id, *frame, width, height, *document);
        if (recorded) {
            // A refreshed identical clip is announced as added too: it is the picture just taken.
            (void)emit_history_changed(state.services.shell, history_added_payload(recorded->id));
            result.clip_id = recorded->id;
            queue_recognition(state, *recorded, ClipKind::Image);
        } else {
            record_error = recorded.error();
        }
    }

    if (save_error) {
        state.services.log.warn(log_target::capture, "could not save the screenshot: {}", save_error->message());
        const Notice notice =
            save_failure_notice(settings.capture.copy_to_clipboard, result.clip_id.has_value(), save_error->message());
        // The user must know of this one, whatever the settings say of news.
        state.services.shell.notify(notice.title, notice.text, {});
        return fail(*save_error);
    }
    if (result.file_path) {
        state.services.log.info(log_target::capture, "saved the screenshot to {}", *result.file_path);
        if (settings.general.show_notifications) {
            const auto path = path_from_utf8(*result.file_path);
            const Notice notice = saved_notice(path_to_valid_utf8(path.filename()));
            state.services.shell.notify(notice.title, notice.text, path_to_valid_utf8(path.parent_path()));
        }
    }
    if (record_error) return fail(*record_error);
    return result;
}

Json commit_result_json(const CommitResult& r) {
    Json out = Json::object();
    // Both keys are present in every answer; a step that was not done gives null.
    out["clipId"] = r.clip_id ? Json(*r.clip_id) : Json(nullptr);
    out["filePath"] = r.file_path ? Json(*r.file_path) : Json(nullptr);
    return out;
}

}  // namespace vornic
