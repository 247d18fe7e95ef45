/*
 * Compares monitor data, the pointer position and grabbed pixels with what Windows reports or with
 * a picture a helper process paints. The pointer and grab tests poll, since the desktop may show a
 * change only after the call that caused it.
 */
#include <gtest/gtest.h>

#include "win_screens.hpp"
#include "win_test_support.hpp"

namespace vornic::testing {
namespace {

TEST(WinScreens, ThePrimaryMonitorIsTheScreenWithItsWorkAreaInside) {
    WinScreens screens;
    const auto monitor = screens.monitor_at(Point{0, 0});
    ASSERT_TRUE(monitor);
    EXPECT_EQ(monitor->rect, (Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
    const Rect& work = monitor->work_area;
    EXPECT_GE(work.x, monitor->rect.x);
    EXPECT_GE(work.y, monitor->rect.y);
    EXPECT_LE(work.x + work.width, monitor->rect.x + monitor->rect.width);
    EXPECT_LE(work.y + work.height, monitor->rect.y + monitor->rect.height);
    EXPECT_GT(work.width, 0);
    EXPECT_GT(work.height, 0);
    ASSERT_TRUE(monitor->scale_factor);
    // 96 DPI is a scale of 1, so 144 DPI gives 1.5.
    EXPECT_DOUBLE_EQ(*monitor->scale_factor, double(GetDpiForSystem()) / 96.0);

    const auto primary = screens.primary_monitor();
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->rect, monitor->rect);
    // The last pixel belongs to the monitor, the next one to none.
    const Rect r = monitor->rect;
    // The right edge is exclusive: on a screen 1920 wide, x = 1919 is inside and x = 1920 is
    // outside. The second check expects no monitor directly to the right.
    EXPECT_TRUE(screens.monitor_at(Point{r.width - 1, r.height - 1}));
    EXPECT_FALSE(screens.monitor_at(Point{r.width, 0}));
    EXPECT_FALSE(screens.monitor_at(Point{-100000, -100000}));
}

TEST(WinScreens, ThePointerIsWhereItWasPut) {
    WinScreens screens;
    ASSERT_TRUE(SetCursorPos(123, 45));
    ASSERT_TRUE(eventually([&] {
        auto p = screens.pointer_position();
        return p && *p == Point{123, 45};
    }));
}

TEST(WinScreenGrabber, GrabsThePixelsOfAnotherProgramsWindow) {
    const Rect area{40, 60, 200, 100};
    Helper painter({L"window", L"--rect", L"40,60,200,100"});
    ASSERT_TRUE(painter.is_ready());
    // The helper paints four quadrants: top-left, top-right, bottom-left, bottom-right.
    const uint8_t colours[4][3] = {{0xC0, 0x20, 0x40}, {0x10, 0xA0, 0x30}, {0x20, 0x40, 0xE0}, {0xF0, 0xE0, 0x10}};
    RgbaImage expected{200, 100, std::vector<uint8_t>(200 * 100 * 4)};
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            // Picks the quadrant, split at x = 100 and y = 50: the pixel (30, 60) gives 2 + 0, the
            // bottom-left colour.
            const auto& c = colours[(y >= 50 ? 2 : 0) + (x >= 100 ? 1 : 0)];
            uint8_t* p = &expected.pixels[(size_t(y) * 200 + x) * 4];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            // The grabbed image must be fully opaque, since the comparison includes alpha.
            p[3] = 255;
        }
    WinScreenGrabber grabber;
    OsResult<RgbaImage> grabbed = os_error("not grabbed");
    // The window reaches the screen a little after the helper has painted it.
    EXPECT_TRUE(eventually([&] {
        // The last result is kept outside the loop, so a failed grab can still print its error
        // below.
        grabbed = grabber.grab(area);
        return grabbed && *grabbed == expected;
    }));
    ASSERT_TRUE(grabbed) << grabbed.error();
    EXPECT_EQ(grabbed->width, 200u);
    EXPECT_EQ(grabbed->height, 100u);
}

TEST(WinScreenGrabber, ARectangleOffTheScreenIsAnError) {
    WinScreenGrabber grabber;
    EXPECT_FALSE(grabber.grab(Rect{-50000, -50000, 10, 10}));
    // An on-screen position does not help when the width is zero.
    EXPECT_FALSE(grabber.grab(Rect{0, 0, 0, 10}));
}

}  // namespace
}  // namespace vornic::testing
