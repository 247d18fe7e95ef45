#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/os_result.hpp"

namespace vornic::x11 {

// How the server lays out the pixels of a ZPixmap image of its root window.
struct PixelFormat {
    uint8_t bits_per_pixel = 32;
    uint8_t scanline_pad = 32;
    bool msb_first = false;  // the server's image byte order
    uint32_t red_mask = 0xff0000;
    uint32_t green_mask = 0x00ff00;
    uint32_t blue_mask = 0x0000ff;

    // Bytes per row of an image of that width.
    size_t stride(uint32_t width) const;
};

// The format of the root window of the screen: its depth's pixmap format, the server's byte order and the
// colour masks of the root visual. An error for formats without colour masks (colour maps).
OsResult<PixelFormat> root_pixel_format(xcb_connection_t* c, const xcb_screen_t* screen);

// Why a format cannot be converted; none when it can.
std::optional<std::string> unsupported(const PixelFormat& f);

// Converts rows of a ZPixmap image to RGBA with alpha 255, `width * 4` bytes per output row. Channels
// narrower or wider than 8 bits are scaled to 0..255.
void to_rgba(const PixelFormat& f, const uint8_t* src, size_t src_stride, uint32_t width, uint32_t rows, uint8_t* dst);

}  // namespace vornic::x11
