#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "history/clip.hpp"

namespace vornic {

// The identity of a clip's content: BLAKE3 over a domain prefix and the normalised content.
//   text:  "text\0"  + the text with every CR LF replaced by LF (so both line-end forms are one clip)
//   files: "files\0" + the paths joined with LF
//   image: "image\0" + width (4 bytes LE) + height (4 bytes LE) + the pixel bytes as given
// The prefixes keep a file list and a text with the same characters apart.
Hash32 clip_hash(const ClipContent& content);

Hash32 clip_hash_text(std::string_view text);
// For callers that hold the pixels elsewhere (capture commit marks its own clipboard write with it).
Hash32 clip_hash_image(uint32_t width, uint32_t height, std::span<const uint8_t> pixels);

}  // namespace vornic
