// Lays a known picture on the root window as its background, as desktop wallpaper setters do: the X server
// itself draws it wherever the root shows, so it is on screen at once and again after every window that
// covered it has gone, with no client that must repaint it. Used by the end-to-end journeys.
//
//   x_root_picture FILE.ppm   a binary PPM (P6, maxval 255); its top left corner lands on the root's top left corner
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

bool read_ppm(const char* path, Picture& pic) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> pic.width >> pic.height >> maxval;
    if (!in || magic != "P6" || maxval != 255 || pic.width <= 0 || pic.height <= 0) return false;
    in.get();  // the one white-space character before the samples
    pic.rgb.resize(size_t(pic.width) * pic.height * 3);
    in.read(reinterpret_cast<char*>(pic.rgb.data()), std::streamsize(pic.rgb.size()));
    return bool(in);
}

int shift_of(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    Picture pic;
    if (argc != 2 || !read_ppm(argv[1], pic)) {
        std::fprintf(stderr, "usage: x_root_picture FILE.ppm (binary PPM, maxval 255)\n");
        return 2;
    }
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 2;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screen_number; ++i)
        xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;

    // The root's visual gives where red, green and blue sit in a pixel; 24-bit pixels travel as 32 bits.
    const xcb_visualtype_t* visual = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem && !visual; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual) visual = v.data;
    if (!visual || screen->root_depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        std::fprintf(stderr, "only a 24-bit TrueColor root in LSB-first order is handled\n");
        return 2;
    }
    const int rs = shift_of(visual->red_mask), gs = shift_of(visual->green_mask), bs = shift_of(visual->blue_mask);

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, uint16_t(pic.width), uint16_t(pic.height));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);

    // In strips, each well inside the smallest maximum request size.
    const int rows_per_strip = std::max(1, 200000 / (pic.width * 4));
    std::vector<uint32_t> strip;
    for (int y0 = 0; y0 < pic.height; y0 += rows_per_strip) {
        const int rows = std::min(rows_per_strip, pic.height - y0);
        strip.assign(size_t(rows) * pic.width, 0);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < pic.width; ++x) {
                const unsigned char* p = &pic.rgb[(size_t(y0 + y) * pic.width + x) * 3];
                strip[size_t(y) * pic.width + x] =
                    (uint32_t(p[0]) << rs) | (uint32_t(p[1]) << gs) | (uint32_t(p[2]) << bs);
            }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(pic.width), uint16_t(rows), 0, int16_t(y0), 0,
                      screen->root_depth, uint32_t(strip.size() * 4), reinterpret_cast<const uint8_t*>(strip.data()));
    }
    const uint32_t background = pixmap;
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &background);
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    // The pixmap outlives this client, as a wallpaper setter's does.
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    xcb_free_gc(c, gc);
    xcb_generic_error_t* err = xcb_request_check(c, xcb_no_operation_checked(c));
    const bool ok = !err && !xcb_connection_has_error(c);
    std::free(err);
    xcb_disconnect(c);
    if (!ok) {
        std::fprintf(stderr, "the X server refused the picture\n");
        return 1;
    }
    return 0;
}
