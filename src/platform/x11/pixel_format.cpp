/*
 * Works out how the root window's pixels are stored and converts rows of them to RGBA.
 * root_pixel_format collects the byte order, pixel size, padding and masks, and returns a format
 * only after unsupported has accepted it. to_rgba relies on those checks without repeating them,
 * so a format built by hand must pass unsupported first. It uses a direct byte shuffle for the
 * common layout and lookup tables for the others.
 */
#include "pixel_format.hpp"

#include <bit>
#include <vector>

namespace vornic::x11 {
namespace {

// Extracts one colour channel through a table filled before the rows are converted. The mask must
// be nonzero and contiguous: a zero mask would shift by 32, which is undefined, and indexing needs
// a table size that is a power of two.
struct Channel {
    int shift;
    std::vector<uint8_t> to_8bit;  // channel value -> 0..255

    explicit Channel(uint32_t mask) : shift(std::countr_zero(mask)) {
        const uint32_t max = mask >> shift;
        to_8bit.resize(max + 1);
        // Adding max / 2 rounds to the nearest value. For mask 0xf800 the shift is 11 and max is
        // 31, so 16 becomes (4080 + 15) / 31 = 132, while 0 and 31 map to 0 and 255.
        for (uint32_t v = 0; v <= max; ++v)
            to_8bit[v] = uint8_t((uint64_t(v) * 255 + max / 2) / max);
    }
    // The table has max + 1 entries, so size - 1 is the mask shifted down and the index cannot
    // leave the table.
    uint8_t operator()(uint32_t pixel) const { return to_8bit[(pixel >> shift) & (to_8bit.size() - 1)]; }
};

// An unbroken run of ones plus one is a power of two: 0x7e0 shifts down to 63, and 64 has a single
// bit. 0x5 gives 6 and fails.
bool contiguous(uint32_t mask) { return mask != 0 && std::has_single_bit((mask >> std::countr_zero(mask)) + 1); }

uint32_t read_pixel(const uint8_t* p, int bytes, bool msb_first) {
    uint32_t v = 0;
    if (msb_first) {
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | p[i];
    } else {
        // The least significant byte comes first in memory, so reading starts at the end: 34 12
        // gives 0x1234.
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | p[i];
    }
    return v;
}

// The common case: 32 bits per pixel, little-endian, 8-bit channels in the order B, G, R, unused.
void bgrx_to_rgba(const uint8_t* src, size_t src_stride, uint32_t width, uint32_t rows, uint8_t* dst) {
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* s = src + y * src_stride;
        uint8_t* d = dst + size_t(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            d[4 * x + 0] = s[4 * x + 2];
            d[4 * x + 1] = s[4 * x + 1];
            d[4 * x + 2] = s[4 * x + 0];
            d[4 * x + 3] = 255;
        }
    }
}

}  // namespace

size_t PixelFormat::stride(uint32_t width) const {
    const size_t bits = size_t(width) * bits_per_pixel;
    // Rounds the row up to whole padding units: 3 pixels of 24 bits are 72 bits, which a pad of 32
    // raises to 96, or 12 bytes.
    return (bits + scanline_pad - 1) / scanline_pad * scanline_pad / 8;
}

std::optional<std::string> unsupported(const PixelFormat& f) {
    if (f.bits_per_pixel != 16 && f.bits_per_pixel != 24 && f.bits_per_pixel != 32)
        return "the screen's " + std::to_string(f.bits_per_pixel) + "-bit pixels cannot be read";
    if (f.scanline_pad == 0 || f.scanline_pad % 8) return std::string("the screen's row padding is not whole bytes");
    // The limit of 16 bits keeps a channel's table to 65536 entries. A mask must also fit in the
    // pixel, so 0xff0000 fails at 16 bits; the test is skipped at 32 because shifting by 32 is
    // undefined.
    for (uint32_t m : {f.red_mask, f.green_mask, f.blue_mask})
        if (!contiguous(m) || std::popcount(m) > 16 || (f.bits_per_pixel < 32 && (m >> f.bits_per_pixel)))
            return std::string("the screen's colour masks cannot be read");
    return std::nullopt;
}

void to_rgba(const PixelFormat& f, const uint8_t* src, size_t src_stride, uint32_t width, uint32_t rows, uint8_t* dst) {
    if (f.bits_per_pixel == 32 && !f.msb_first && f.red_mask == 0xff0000 && f.green_mask == 0xff00 &&
        f.blue_mask == 0xff) {
        bgrx_to_rgba(src, src_stride, width, rows, dst);
        return;
    }
    const Channel red(f.red_mask), green(f.green_mask), blue(f.blue_mask);
    const int bytes = f.bits_per_pixel / 8;
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* s = src + y * src_stride;
        uint8_t* d = dst + size_t(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            // The offset is computed as size_t, and to_rgba never reads the padding at the end of
            // a row.
            const uint32_t pixel = read_pixel(s + size_t(x) * bytes, bytes, f.msb_first);
            d[4 * x + 0] = red(pixel);
            d[4 * x + 1] = green(pixel);
            d[4 * x + 2] = blue(pixel);
            d[4 * x + 3] = 255;
        }
    }
}

OsResult<PixelFormat> root_pixel_format(xcb_connection_t* c, const xcb_screen_t* screen) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    PixelFormat f;
    f.msb_first = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    bool found_format = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == screen->root_depth) {
            f.bits_per_pixel = it.data->bits_per_pixel;
            f.scanline_pad = it.data->scanline_pad;
            found_format = true;
        }
    if (!found_format) return os_error("the X server names no pixel format for the screen's depth");

    const xcb_visualtype_t* visual = nullptr;
    // The masks belong to a visual, so the root visual is searched for under each depth. The break
    // leaves only the inner loop; the test of visual stops the outer one.
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem && !visual; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual) {
                visual = v.data;
                break;
            }
    if (!visual) return os_error("the screen's visual is unknown");
    if (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR && visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR)
        return os_error("the screen uses a colour map, whose pixels cannot be read");
    f.red_mask = visual->red_mask;
    f.green_mask = visual->green_mask;
    f.blue_mask = visual->blue_mask;
    if (auto why = unsupported(f)) return os_error(*why);
    return f;
}

}  // namespace vornic::x11
