/*
 * Creates real X windows with known contents for the tests, and builds the images that fill them.
 * A background image is encoded by hand into the server's pixel layout, uploaded to a pixmap in
 * bands and set as the window's background, so the server paints it without the test handling
 * expose events. Creation returns after the window is mapped, if asked for, and the server has
 * answered, so a test can go straight on to grab or focus it. Key events are then read from the
 * window's own connection.
 */
#include "test_window.hpp"

#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "xcb_support.hpp"

namespace vornic::testing {
namespace {

// The masks say which bits of a pixel value hold each channel.
struct DepthFormat {
    int depth;
    int bytes_per_pixel;
    uint32_t red, green, blue;
};

// What Xvfb uses on a little-endian machine, as xdpyinfo reports it.
constexpr DepthFormat kFormats[] = {
    {24, 4, 0xff0000, 0x00ff00, 0x0000ff},
    {30, 4, 0x3ff00000, 0x000ffc00, 0x000003ff},
    {16, 2, 0xf800, 0x07e0, 0x001f},
};

// Scales 0..255 to the mask's range, rounding to nearest, and moves it into place. For c = 128 and
// mask 0xf800 the shift is 11 and max is 31, so (128 * 31 + 127) / 255 = 16 and the result is
// 0x8000. The mask must be non-zero, or the search for its lowest bit has no end, and its bits
// must be contiguous.
uint32_t scale_to_mask(uint8_t c, uint32_t mask) {
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t max = mask >> shift;
    return ((uint32_t(c) * max + 127) / 255) << shift;
}

// Rows are padded to a multiple of 4 bytes: 3 pixels of 2 bytes take 6 bytes and get a stride of
// 8.
size_t stride_of(uint32_t width, int bytes_per_pixel) { return (size_t(width) * bytes_per_pixel + 3) / 4 * 4; }

}  // namespace

std::vector<uint8_t> encode_for_depth(const RgbaImage& image, int depth) {
    const DepthFormat* f = nullptr;
    for (const auto& candidate : kFormats)
        if (candidate.depth == depth) f = &candidate;
    // A depth without a table entry is a mistake in the test itself, so it stops the run.
    if (!f) std::abort();
    const size_t stride = stride_of(image.width, f->bytes_per_pixel);
    std::vector<uint8_t> out(stride * image.height);
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
            const uint32_t v =
                scale_to_mask(p[0], f->red) | scale_to_mask(p[1], f->green) | scale_to_mask(p[2], f->blue);
            // Writes the low byte first, which is the little-endian order the table assumes.
            // Padding bytes at the row's end keep the zero they were created with.
            for (int b = 0; b < f->bytes_per_pixel; ++b)
                out[y * stride + x * f->bytes_per_pixel + b] = uint8_t(v >> (8 * b));
        }
    return out;
}

// Channel values wrap modulo 256. The seed's factors 1, 3 and 7 are odd, so two different seeds
// give different values in all three channels of each pixel.
RgbaImage rich_pattern(uint32_t width, uint32_t height, uint8_t seed) {
    RgbaImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &image.pixels[(size_t(y) * width + x) * 4];
            // Steps of 256 pixels change the colour too, so no offset by a multiple of 256 goes unseen.
            p[0] = uint8_t(x + 3 * y + seed + (x >> 8) * 37);
            p[1] = uint8_t(2 * x + 7 * y + 3 * seed + (y >> 8) * 59);
            p[2] = uint8_t(5 * x + 11 * y + 7 * seed + (x >> 8) * 13 + (y >> 8) * 29);
            p[3] = 255;
        }
    return image;
}

RgbaImage primary_pattern(uint32_t width, uint32_t height, uint8_t seed) {
    RgbaImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Bits 0, 1 and 2 of the number switch red, green and blue. At x = 17, y = 0, seed = 1
            // the sum is 17 + 1 + 1 = 19, and 19 % 8 = 3 gives yellow.
            const uint32_t colour = (x + 3 * y + (x >> 4) + 5 * (y >> 3) + (x >> 8) + seed) % 8;
            uint8_t* p = &image.pixels[(size_t(y) * width + x) * 4];
            p[0] = colour & 1 ? 255 : 0;
            p[1] = colour & 2 ? 255 : 0;
            p[2] = colour & 4 ? 255 : 0;
            p[3] = 255;
        }
    return image;
}

// The rectangle must lie within the image; nothing here clips it.
RgbaImage crop(const RgbaImage& image, const Rect& r) {
    RgbaImage out{uint32_t(r.width), uint32_t(r.height), std::vector<uint8_t>(size_t(r.width) * r.height * 4)};
    for (int32_t y = 0; y < r.height; ++y)
        std::memcpy(&out.pixels[size_t(y) * r.width * 4], &image.pixels[(size_t(r.y + y) * image.width + r.x) * 4],
                    size_t(r.width) * 4);
    return out;
}

std::expected<std::unique_ptr<TestWindow>, std::string> TestWindow::create(const std::string& display,
                                                                           const Options& options) {
    std::unique_ptr<TestWindow> w(new TestWindow());
    // xcb_connect returns an object even when it fails, and that object must be disconnected too.
    // Since w already holds it, each early return below cleans up through the destructor.
    w->conn_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(w->conn_)) return std::unexpected("cannot connect to " + display);
    xcb_connection_t* c = w->conn_;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    // The server reads the values in ascending order of their mask bits, not in the order the bits
    // were set here. Background comes first, then override-redirect, and the event mask last;
    // pushing them in another order would assign them to the wrong attributes.
    uint32_t mask = XCB_CW_EVENT_MASK;
    std::vector<uint32_t> values;
    if (options.background) {
        const RgbaImage& image = *options.background;
        w->pixmap_ = xcb_generate_id(c);
        xcb_create_pixmap(c, screen->root_depth, w->pixmap_, screen->root, uint16_t(image.width),
                          uint16_t(image.height));
        xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, w->pixmap_, 0, nullptr);
        const auto data = encode_for_depth(image, screen->root_depth);
        const size_t stride = data.size() / image.height;
        // Bands well under any request length limit.
        const uint32_t band = uint32_t(std::max<size_t>(1, (1u << 20) / stride));
        for (uint32_t top = 0; top < image.height; top += band) {
            const uint32_t rows = std::min(band, image.height - top);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w->pixmap_, gc, uint16_t(image.width), uint16_t(rows), 0,
                          int16_t(top), 0, screen->root_depth, uint32_t(stride * rows), data.data() + stride * top);
        }
        xcb_free_gc(c, gc);
        mask |= XCB_CW_BACK_PIXMAP;
        values.push_back(w->pixmap_);
    } else {
        mask |= XCB_CW_BACK_PIXEL;
        values.push_back(screen->white_pixel);
    }
    if (options.override_redirect) {
        mask |= XCB_CW_OVERRIDE_REDIRECT;
        values.push_back(1);
    }
    values.push_back(XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                     XCB_EVENT_MASK_FOCUS_CHANGE);

    w->window_ = xcb_generate_id(c);
    const Rect& r = options.rect;
    // The window takes the root's depth and visual, which the background pixmap has to match.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w->window_, screen->root, int16_t(r.x), int16_t(r.y), uint16_t(r.width),
                      uint16_t(r.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, mask, values.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w->window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(options.title.size()), options.title.data());
    // WM_CLASS holds two strings, each with its own terminator. sizeof counts both, 12 + 11 = 23
    // bytes, where strlen would stop after the first.
    const char wm_class[] = "vornic-test\0VornicTest";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w->window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wm_class,
                        wm_class);
    if (options.map) {
        xcb_map_window(c, w->window_);
        xcb_flush(c);
        // MapNotify reaches this connection because the event mask above includes structure
        // notifications.
        auto mapped = x11::wait_for_event(
            c,
            [&](const xcb_generic_event_t& e) {
                return x11::event_type(e) == XCB_MAP_NOTIFY &&
                       reinterpret_cast<const xcb_map_notify_event_t&>(e).window == w->window_;
            },
            deadline_in(10s));
        if (!mapped) return std::unexpected(std::string("the test window was not mapped"));
    }
    // Waits for the server to work through the requests so far. An unmapped window has not even
    // been flushed before this point.
    if (!x11::round_trip(c)) return std::unexpected(std::string("the test window's connection failed"));
    return w;
}

TestWindow::~TestWindow() {
    // Closing the connection makes the server free the window and its pixmap, so neither is
    // destroyed by hand.
    if (conn_) xcb_disconnect(conn_);
}

std::optional<TestWindow::Key> TestWindow::next_key(Deadline deadline) {
    auto e = x11::wait_for_event(
        conn_,
        [](const xcb_generic_event_t& ev) {
            return x11::event_type(ev) == XCB_KEY_PRESS || x11::event_type(ev) == XCB_KEY_RELEASE;
        },
        deadline);
    if (!e) return std::nullopt;
    // Press and release events have the same layout, so one type reads both.
    const auto& k = *reinterpret_cast<const xcb_key_press_event_t*>(e.get());
    Key key{x11::event_type(*e) == XCB_KEY_PRESS, k.detail, 0, k.state};
    // The symbol table is loaded afresh for each event, so a keymap changed between two events is
    // taken into account. Column 0 is the unshifted symbol.
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(conn_);
    key.keysym = xcb_key_symbols_get_keysym(symbols, k.detail, 0);
    xcb_key_symbols_free(symbols);
    return key;
}

// The deadline is one point in time shared by all the waits, not an allowance per key. The result
// is shorter than count when it passes.
std::vector<TestWindow::Key> TestWindow::keys(size_t count, Deadline deadline) {
    std::vector<Key> out;
    while (out.size() < count)
        if (auto k = next_key(deadline))
            out.push_back(*k);
        else
            break;
    return out;
}

}  // namespace vornic::testing
