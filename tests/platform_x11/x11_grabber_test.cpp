/*
 * Paints known pixels on real X servers, reads them back through the screen grabber and compares
 * every byte. Each server test starts a session of its own; where colours matter,
 * override-redirect windows with a generated pattern as background cover the screen, and the
 * expected image is that pattern or a crop of it. The parameterized test runs over depths and both
 * ways of reading, shared memory and core requests, and checks which was taken, as the pixels
 * alone would not tell. The conversion tests need no server: they feed hand-written bytes to the
 * converter.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "pixel_format.hpp"
#include "test_window.hpp"
#include "x11_grabber.hpp"
#include "x11_screens.hpp"
#include "x_session.hpp"

namespace vornic::testing {
namespace {

// Where two images first differ, for a readable failure; empty when they are equal.
std::string first_difference(const RgbaImage& got, const RgbaImage& want) {
    // Sizes are settled first, because the loop below uses one index for both pixel arrays.
    if (got.width != want.width || got.height != want.height)
        return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", want " +
               std::to_string(want.width) + "x" + std::to_string(want.height);
    for (size_t i = 0; i < got.pixels.size(); ++i)
        if (got.pixels[i] != want.pixels[i]) {
            // Four bytes a pixel, rows end to end: in an image 1920 wide, byte 7686 belongs to
            // pixel 1921 and is reported as (1,1), channel 2, which is blue.
            const size_t px = i / 4;
            return "pixel (" + std::to_string(px % got.width) + "," + std::to_string(px / got.width) + ") channel " +
                   std::to_string(i % 4) + " is " + std::to_string(got.pixels[i]) + ", want " +
                   std::to_string(want.pixels[i]);
        }
    return "";
}

// Joins the two monitors' pictures into the picture of the whole screen. The height is the left
// image's, so the right one must have at least as many rows.
RgbaImage side_by_side(const RgbaImage& left, const RgbaImage& right) {
    RgbaImage out{left.width + right.width, left.height, std::vector<uint8_t>()};
    out.pixels.resize(size_t(out.width) * out.height * 4);
    for (uint32_t y = 0; y < out.height; ++y) {
        std::memcpy(&out.pixels[size_t(y) * out.width * 4], &left.pixels[size_t(y) * left.width * 4], left.width * 4);
        // The right half starts left.width pixels into the row: with two images 1920 wide, row 1
        // of the right one goes to byte (3840 + 1920) * 4 = 23040.
        std::memcpy(&out.pixels[(size_t(y) * out.width + left.width) * 4], &right.pixels[size_t(y) * right.width * 4],
                    right.width * 4);
    }
    return out;
}

// Two monitors side by side on one 3840x1080 screen; the right one is primary.
void define_two_monitors(const XSession& x) {
    // The geometry gives pixels/millimetres for each side and then the offset, so the second
    // monitor begins at x=1920, where the first ends. The left one takes the output named screen;
    // the right one is made without an output.
    auto left = x.run({"xrandr", "--setmonitor", "left", "1920/508x1080/286+0+0", "screen"});
    ASSERT_TRUE(left.ok()) << left.err;
    // A failed ASSERT leaves only this helper, so the test that calls it counts the monitors
    // itself.
    auto right = x.run({"xrandr", "--setmonitor", "*right", "1920/508x1080/286+1920+0", "none"});
    ASSERT_TRUE(right.ok()) << right.err;
}

// What the server offers, what the grabber may use, and the path that must come of the two. Shared
// memory is expected only where server_shm and allow_shm are both true.
struct GrabCase {
    // Becomes part of the test's name, so it must be unique and without spaces or punctuation.
    const char* name;
    int depth;
    bool server_shm;
    bool allow_shm;
    x11::GrabPath path;
};

class GrabTest : public ::testing::TestWithParam<GrabCase> {};

TEST_P(GrabTest, ReadsWhatIsOnEachMonitorExactly) {
    const GrabCase& c = GetParam();
    auto session = XSession::start(
        {.width = 3840, .height = 1080, .depth = c.depth, .window_manager = false, .shm = c.server_shm});
    ASSERT_TRUE(session) << session.error();
    auto& x = **session;
    define_two_monitors(x);

    // 24-bit screens show any colour; at other depths only colours every depth represents exactly.
    auto pattern = [&](uint8_t seed) {
        return c.depth == 24 ? rich_pattern(1920, 1080, seed) : primary_pattern(1920, 1080, seed);
    };
    // Different seeds, so that a grab taken from the wrong monitor shows up as a difference.
    const RgbaImage left = pattern(1), right = pattern(2);
    auto left_window =
        TestWindow::create(x.display(), {.rect = {0, 0, 1920, 1080}, .override_redirect = true, .background = left});
    auto right_window = TestWindow::create(
        x.display(), {.rect = {1920, 0, 1920, 1080}, .override_redirect = true, .background = right});
    ASSERT_TRUE(left_window && right_window);
    const RgbaImage whole = side_by_side(left, right);

    x11::X11Screens screens(x.display());
    auto monitors = screens.monitors();
    ASSERT_TRUE(monitors) << monitors.error();
    ASSERT_EQ(monitors->size(), 2u);

    // One grabber serves every grab of this test, from 1x1 to 3840x1080, so it has to cope with
    // sizes that grow and shrink between calls.
    x11::X11ScreenGrabber grabber(x.display(), c.allow_shm);
    for (const auto& m : *monitors) {
        auto image = grabber.grab(m.rect);
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(first_difference(*image, crop(whole, m.rect)), "") << "monitor at x=" << m.rect.x;
    }
    // The whole screen, a piece across both monitors and the very last pixel. The middle one
    // starts at x=1801 and is 263 wide, so 119 columns come from the left monitor and 144 from the
    // right.
    for (Rect r : {Rect{0, 0, 3840, 1080}, Rect{1801, 517, 263, 91}, Rect{3839, 1079, 1, 1}}) {
        auto image = grabber.grab(r);
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(first_difference(*image, crop(whole, r)), "")
            << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
    // The memory given back at rest is set up again by the next grab, on the same path.
    grabber.give_back_memory();
    auto again = grabber.grab((*monitors)[1].rect);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(first_difference(*again, crop(whole, (*monitors)[1].rect)), "") << "after the memory was given back";
    // A silent fall back to the other path would give the same pixels; only this check notices it.
    EXPECT_EQ(grabber.last_path(), c.path);
}

// At depth 24 the core path is reached in two ways: the grabber is told not to use shared memory,
// or the server lacks the extension and the grabber has to find that out.
INSTANTIATE_TEST_SUITE_P(Paths, GrabTest,
                         ::testing::Values(GrabCase{"SharedMemory", 24, true, true, x11::GrabPath::SharedMemory},
                                           GrabCase{"GetImageWhenNotAllowed", 24, true, false, x11::GrabPath::Core},
                                           GrabCase{"GetImageWhenServerLacksShm", 24, false, true, x11::GrabPath::Core},
                                           GrabCase{"Depth16SharedMemory", 16, true, true, x11::GrabPath::SharedMemory},
                                           GrabCase{"Depth16GetImage", 16, true, false, x11::GrabPath::Core},
                                           GrabCase{"Depth30SharedMemory", 30, true, true,
                                                    x11::GrabPath::SharedMemory}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 3840x2160 screen is larger than the maximum request length (16 MiB), so the core path reads it in bands.
TEST(Grab, ReadsA4kScreenWholeOnEitherPath) {
    // At four bytes a pixel the screen is 3840 * 2160 * 4 = 33177600 bytes, about twice that
    // limit, so a single band cannot hold it.
    auto session = XSession::start({.width = 3840, .height = 2160, .window_manager = false});
    ASSERT_TRUE(session) << session.error();
    const RgbaImage pattern = rich_pattern(3840, 2160, 9);
    auto window = TestWindow::create((*session)->display(),
                                     {.rect = {0, 0, 3840, 2160}, .override_redirect = true, .background = pattern});
    ASSERT_TRUE(window) << window.error();
    // A new grabber for each path, both against the same window, so that the two results answer to
    // the same pattern.
    for (bool shm : {false, true}) {
        x11::X11ScreenGrabber grabber((*session)->display(), shm);
        auto image = grabber.grab({0, 0, 3840, 2160});
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(first_difference(*image, pattern), "") << (shm ? "shared memory" : "GetImage");
        EXPECT_EQ(grabber.last_path(), shm ? x11::GrabPath::SharedMemory : x11::GrabPath::Core);
    }
}

TEST(Grab, RefusesRectanglesNotWhollyOnTheScreen) {
    auto session = XSession::start({.width = 800, .height = 600, .window_manager = false});
    ASSERT_TRUE(session) << session.error();
    x11::X11ScreenGrabber grabber((*session)->display());
    // Each rectangle breaks one rule: a negative origin, an end past an edge (795 + 10 = 805 >
    // 800), an empty or negative size. In the last, 2147483000 + 1000 exceeds the largest 32-bit
    // signed integer, so an end computed in that type could not be relied on to look too large.
    const Rect bad[] = {
        {-1, 0, 10, 10}, {0, -1, 10, 10}, {795, 0, 10, 10}, {0, 595, 10, 10}, {0, 0, 801, 1},
        {0, 0, 1, 601},  {0, 0, 0, 10},   {0, 0, 10, 0},    {0, 0, -5, 10},   {2147483000, 0, 1000, 1},
    };
    for (const Rect& r : bad) {
        auto image = grabber.grab(r);
        EXPECT_FALSE(image) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
    // The last pixel of the screen is still allowed: 799 + 1 is exactly 800. Nothing was painted
    // here, so only the alpha byte is compared, which must be opaque.
    auto edge = grabber.grab({799, 599, 1, 1});
    ASSERT_TRUE(edge) << edge.error();
    EXPECT_EQ(edge->pixels[3], 255);
    auto message = grabber.grab({700, 500, 200, 200});
    ASSERT_FALSE(message);
    EXPECT_NE(message.error().find("not on the screen"), std::string::npos) << message.error();
}

TEST(Grab, ReportsAServerThatIsGone) {
    // Kept outside the block, because the display's name is needed after the session has ended.
    std::string display;
    {
        auto session = XSession::start({.width = 640, .height = 480, .window_manager = false});
        ASSERT_TRUE(session) << session.error();
        display = (*session)->display();
        x11::X11ScreenGrabber grabber(display);
        ASSERT_TRUE(grabber.grab({0, 0, 64, 64}));
    }
    // Making a grabber for a display that is gone must be harmless; the failure has to come back
    // from grab as an error. The grab inside the block showed that the same display worked before.
    x11::X11ScreenGrabber grabber(display);
    EXPECT_FALSE(grabber.grab({0, 0, 64, 64}));
}

// Byte orders and layouts no Xvfb here produces, written out by hand: the colour 0x12 0x34 0x56 and a
// second pixel, two rows, so that the row padding matters.
struct ConvertCase {
    const char* name;
    // In order: bits per pixel, the row padding in bits, whether the bytes are big-endian, and the
    // red, green and blue masks.
    x11::PixelFormat format;
    uint32_t width;
    std::vector<uint8_t> bytes;  // two rows
    std::vector<uint8_t> rgba;   // the first pixel of each row
};

TEST(PixelConversion, ReadsEachLayout) {
    // The filler bytes 0xaa and 0xee lie in padding or in bits outside the masks, so they must
    // leave no trace in the output. In the 16-bit little-endian case 0x1f 0x80 reads as 0x801f:
    // the red bits give 16, the green 0 and the blue 31, hence 132, 0, 255.
    const ConvertCase cases[] = {
        {"32-bit little-endian",
         {32, 32, false, 0xff0000, 0xff00, 0xff},
         1,
         {0x56, 0x34, 0x12, 0x00, 0x01, 0x02, 0x03, 0xee},
         {0x12, 0x34, 0x56, 255, 0x03, 0x02, 0x01, 255}},
        {"32-bit big-endian",
         {32, 32, true, 0xff0000, 0xff00, 0xff},
         1,
         {0x00, 0x12, 0x34, 0x56, 0xee, 0x03, 0x02, 0x01},
         {0x12, 0x34, 0x56, 255, 0x03, 0x02, 0x01, 255}},
        {"32-bit with red in the low byte",
         {32, 32, false, 0xff, 0xff00, 0xff0000},
         1,
         {0x12, 0x34, 0x56, 0x00, 0x03, 0x02, 0x01, 0x00},
         {0x12, 0x34, 0x56, 255, 0x03, 0x02, 0x01, 255}},
        {"24-bit packed, rows padded to 32 bits",
         {24, 32, false, 0xff0000, 0xff00, 0xff},
         1,
         {0x56, 0x34, 0x12, 0xaa, 0x01, 0x02, 0x03, 0xaa},
         {0x12, 0x34, 0x56, 255, 0x03, 0x02, 0x01, 255}},
        {"24-bit packed big-endian",
         {24, 32, true, 0xff0000, 0xff00, 0xff},
         1,
         {0x12, 0x34, 0x56, 0xaa, 0x03, 0x02, 0x01, 0xaa},
         {0x12, 0x34, 0x56, 255, 0x03, 0x02, 0x01, 255}},
        // 5-6-5: full red; then red 16 of 31 (131.6 rounds to 132) with full blue.
        {"16-bit little-endian",
         {16, 32, false, 0xf800, 0x07e0, 0x001f},
         1,
         {0x00, 0xf8, 0xaa, 0xaa, 0x1f, 0x80, 0xaa, 0xaa},
         {255, 0, 0, 255, 132, 0, 255, 255}},
        {"16-bit big-endian",
         {16, 32, true, 0xf800, 0x07e0, 0x001f},
         1,
         {0x07, 0xe0, 0xaa, 0xaa, 0x80, 0x1f, 0xaa, 0xaa},
         {0, 255, 0, 255, 132, 0, 255, 255}},
        // 10 bits a channel: red 1023, green 512 (127.6 rounds to 128), blue 0; then blue 1023.
        {"30-bit in 32-bit pixels",
         {32, 32, false, 0x3ff00000, 0x000ffc00, 0x000003ff},
         1,
         {0x00, 0x00, 0xf8, 0x3f, 0xff, 0x03, 0x00, 0x00},
         {255, 128, 0, 255, 0, 0, 255, 255}},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(x11::unsupported(c.format)) << c.name;
        const size_t stride = c.format.stride(c.width);
        // Guards the hand-written bytes against a wrong length, as the converter gets only a
        // pointer and a stride. One packed 24-bit pixel takes 3 bytes, padded to 4, so two rows
        // make 8.
        ASSERT_EQ(stride * 2, c.bytes.size()) << c.name;
        std::vector<uint8_t> out(c.width * 2 * 4);
        x11::to_rgba(c.format, c.bytes.data(), stride, c.width, 2, out.data());
        EXPECT_EQ(out, c.rgba) << c.name;
    }
}

TEST(PixelConversion, RefusesFormatsWithoutWholeChannels) {
    const x11::PixelFormat bad[] = {
        {8, 32, false, 0xe0, 0x1c, 0x03},           // 8-bit pixels
        {32, 32, false, 0xff00ff, 0xff00, 0xff},    // a red mask with a gap
        {32, 32, false, 0, 0xff00, 0xff},           // no red at all
        {16, 32, false, 0x1f0000, 0x07e0, 0x001f},  // a mask beyond the pixel
    };
    // The four red masks differ, so the mask alone tells which format failed.
    for (const auto& f : bad)
        EXPECT_TRUE(x11::unsupported(f)) << f.red_mask;
}

}  // namespace
}  // namespace vornic::testing
