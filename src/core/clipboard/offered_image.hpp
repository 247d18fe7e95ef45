#pragma once

#include <cstdint>
#include <span>

#include "ports/clipboard.hpp"

// Image data that another program put on the clipboard, decoded within the reader's limit.
namespace vornic {

enum class OfferedImageFormat { Png, Bmp, Dib, DibV5 };

// Data whose header asks for more than max_rgba_bytes of RGBA pixels is TooLarge (with the size it
// asked for) before any pixel is decoded; data that does not decode is ConversionFailed.
ClipboardImageRead decode_offered_image(OfferedImageFormat format, std::span<const uint8_t> data,
                                        uint64_t max_rgba_bytes);

}  // namespace vornic
