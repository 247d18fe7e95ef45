/*
 * Takes apart the body of a screenshot commit and stores what is needed to edit the screenshot
 * later. split_commit_body separates the PNG from the document behind it; keep_edit_parts checks
 * that document against the frame and the composed picture, cuts out the pixels with crop_image
 * and hands PNG and document to the history. A failure while keeping the parts is logged and goes
 * no further.
 */
#include "capture/edit_parts.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "capture/edit_document.hpp"
#include "history/clip_edit_files.hpp"
#include "image/png.hpp"
#include "runtime/app_state.hpp"

namespace vornic {

// Both parts are views into body and live no longer than its buffer. With 1000 bytes and a length
// of "200", the PNG is the first 800 bytes and the document the last 200.
Result<CommitBody> split_commit_body(std::span<const uint8_t> body, std::string_view document_length) {
    if (document_length.empty()) return CommitBody{body, std::nullopt};
    size_t length = 0;
    const auto [end, ec] =
        std::from_chars(document_length.data(), document_length.data() + document_length.size(), length);
    // The end check refuses trailing characters, as in "12a". The bound by the body's size keeps
    // the subtraction below from wrapping around.
    if (ec != std::errc() || end != document_length.data() + document_length.size() || length > body.size() ||
        length > kEditDocumentMaxBytes)
        return fail(AppError::internal("x-edit-length: expected the document's length in bytes"));
    const size_t png_size = body.size() - length;
    return CommitBody{body.first(png_size),
                      std::string_view(reinterpret_cast<const char*>(body.data() + png_size), length)};
}

std::optional<RgbaImage> crop_image(const RgbaImage& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    // The sums are made in 64 bits, so a large x plus width cannot wrap around and pass.
    if (uint64_t{x} + width > image.width || uint64_t{y} + height > image.height) return std::nullopt;
    if (image.pixels.size() < size_t(image.width) * image.height * 4) return std::nullopt;
    RgbaImage out{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    // Rows are copied one at a time because the image's rows are longer than the cut-out's. In an
    // image 100 wide, a cut at x 10, y 2 starts at byte (2 * 100 + 10) * 4 = 840.
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(out.pixels.data() + size_t(row) * width * 4,
                    image.pixels.data() + (size_t(y + row) * image.width + x) * 4, size_t(width) * 4);
    return out;
}

void keep_edit_parts(AppState& state, int64_t clip_id, const RgbaImage& frame, uint32_t picture_width,
                     uint32_t picture_height, std::string_view document) {
    auto& log = state.services.log;
    auto doc = read_edit_document(document);
    if (!doc) {
        log.warn(log_target::capture, "the screenshot's annotations are not kept: {}", doc.error().message);
        return;
    }
    const EditSource& s = doc->source;
    // The source's pixels are to stand in for the composed picture when it is edited, so their
    // sizes must agree exactly.
    if (s.width != picture_width || s.height != picture_height) {
        log.warn(log_target::capture,
                 "the screenshot's annotations are not kept: the source is {}x{}, the picture {}x{}", s.width, s.height,
                 picture_width, picture_height);
        return;
    }
    if (uint64_t{s.x} + s.width > frame.width || uint64_t{s.y} + s.height > frame.height) {
        log.warn(log_target::capture, "the screenshot's annotations are not kept: the source lies outside the frame");
        return;
    }
    // The pixels kept reach a margin past the source, as far as the frame goes.
    const uint32_t left = s.x - std::min(s.x, kEditContextMargin);
    // Subtracting at most the coordinate itself stops at 0 and not below it: 100 gives 52, and 20
    // gives 0.
    const uint32_t top = s.y - std::min(s.y, kEditContextMargin);
    const uint32_t right = uint32_t(std::min<uint64_t>(frame.width, uint64_t{s.x} + s.width + kEditContextMargin));
    const uint32_t bottom = uint32_t(std::min<uint64_t>(frame.height, uint64_t{s.y} + s.height + kEditContextMargin));
    // Replaces any context the document came with, so that it names exactly the pixels cut out
    // below.
    doc->context = EditSource{left, top, right - left, bottom - top};
    auto source = crop_image(frame, left, top, right - left, bottom - top);
    if (!source) {
        log.warn(log_target::capture, "the screenshot's annotations are not kept: the source lies outside the frame");
        return;
    }
    auto png = encode_png(*source, PngEncoding::Fast);
    if (!png) {
        log.warn(log_target::capture, "the screenshot's annotations are not kept: {}", png.error().message());
        return;
    }
    // Stores the document written anew, not the text received, because the context was set here.
    if (auto kept = store_clip_edit(*state.history, clip_id, *png, edit_document_text(*doc)); !kept)
        log.warn(log_target::capture, "the screenshot's annotations are not kept: {}", kept.error().message());
}

}  // namespace vornic
