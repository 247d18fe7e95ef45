#pragma once

#include <xcb/xcb.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "image/image.hpp"
#include "ports/screens.hpp"
#include "x_session.hpp"

namespace vornic::testing {

// A window on a connection of the test's own: a top-level that the window manager manages, or an
// override-redirect one at an exact place, optionally painted with known pixels. It reports its key events.
class TestWindow {
public:
    struct Options {
        Rect rect{100, 100, 320, 240};
        bool override_redirect = false;
        std::string title = "vornic-test-window";
        std::optional<RgbaImage> background;  // kept as the window's background, so the server paints it
        bool map = true;
    };
    struct Key {
        bool press = false;
        xcb_keycode_t keycode = 0;
        xcb_keysym_t keysym = 0;  // the key's unshifted symbol in the mapping of the moment
        uint16_t state = 0;
    };

    static std::expected<std::unique_ptr<TestWindow>, std::string> create(const std::string& display,
                                                                          const Options& options);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    xcb_window_t id() const { return window_; }
    xcb_connection_t* connection() const { return conn_; }

    // The next key event of the window; other events are dropped.
    std::optional<Key> next_key(Deadline deadline);
    // Key events until `count` have arrived or the deadline passes.
    std::vector<Key> keys(size_t count, Deadline deadline);

private:
    TestWindow() = default;
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_pixmap_t pixmap_ = 0;
};

// Pixels in the server's own format for Xvfb's depths (24 and 30 bits in 32-bit pixels, 16 bits as 5-6-5),
// written independently of the code under test.
std::vector<uint8_t> encode_for_depth(const RgbaImage& image, int depth);

// A pattern whose every pixel differs from its neighbours in all three channels; `seed` makes two differ.
RgbaImage rich_pattern(uint32_t width, uint32_t height, uint8_t seed);
// A pattern of the eight colours whose channels are 0 or 255 (exact at any depth).
RgbaImage primary_pattern(uint32_t width, uint32_t height, uint8_t seed);
// The rectangle of an image.
RgbaImage crop(const RgbaImage& image, const Rect& r);

}  // namespace vornic::testing
