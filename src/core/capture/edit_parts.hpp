#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/app_error.hpp"
#include "image/image.hpp"

namespace vornic {

struct AppState;

// A commit's body: the composed PNG, followed by the annotations' document when the header that gives
// the document's length in bytes is sent. Invalid when the header is not a decimal length within the
// body and the document's bound.
struct CommitBody {
    std::span<const uint8_t> png;
    std::optional<std::string_view> document;
};
Result<CommitBody> split_commit_body(std::span<const uint8_t> body, std::string_view document_length);

// Keeps what the screenshot was made of beside its clip: the frame's pixels under the document's source
// rectangle and a margin around it (kEditContextMargin, within the frame), as a PNG, and the document as
// the reader rewrites it, naming that rectangle as its context. Nothing is kept (and the reason is
// logged as a warning) when the document is refused, when its source does not lie inside the frame or
// does not have the composed picture's size; the clip itself stays as it is.
void keep_edit_parts(AppState& state, int64_t clip_id, const RgbaImage& frame, uint32_t picture_width,
                     uint32_t picture_height, std::string_view document);

// The pixels of the rectangle of the image, or none when it does not lie inside it.
std::optional<RgbaImage> crop_image(const RgbaImage& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height);

}  // namespace vornic
