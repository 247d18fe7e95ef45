/*
 * Feeds pointers, work areas and scales through popup_physical_size into popup_position, then
 * checks the size rounding and the conversion from double to int32_t by themselves. Sizes round to
 * the nearest integer while points truncate, and both saturate at the int32_t limits and turn NaN
 * into 0. Rectangles are x, y, width, height in one coordinate space for all monitors, so negative
 * origins are normal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "print_geometry.hpp"
#include "windows/physical_point.hpp"
#include "windows/popup_placement.hpp"

namespace vornic {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(PopupPlacement, PlacesNextToThePointerInsideTheWorkArea) {
    struct Case {
        const char* name;
        Point pointer;
        Rect work;
        double scale;
        Point expected;
    };
    const Rect full_hd{0, 0, 1920, 1040};
    // The position is the pointer plus 8 on each axis, pulled back to keep the right and bottom
    // edges inside, then raised to the left and top edges. For (1900, 1000), 1908 exceeds 1920 -
    // 380, so x is 1540. In a work area 400 high, 400 - 480 = -80 is raised to 0. With the pointer
    // at kMax, adding 8 in plain int32_t would overflow.
    const Case cases[] = {
        {"beside the pointer", {100, 100}, full_hd, 1.0, {108, 108}},
        {"flush with right and bottom", {1900, 1000}, full_hd, 1.0, {1540, 560}},
        {"150 % keeps the 8-pixel offset", {100, 100}, full_hd, 1.5, {108, 108}},
        {"150 % reserves 570 x 720", {1900, 1000}, full_hd, 1.5, {1350, 320}},
        {"work area shorter than the popup", {100, 300}, {0, 0, 1920, 400}, 1.0, {108, 0}},
        {"work area below a top taskbar", {100, 10}, {0, 40, 1920, 1040}, 1.0, {108, 40}},
        {"monitor left of the primary", {-100, 500}, {-1920, 0, 1920, 1040}, 1.0, {-380, 508}},
        {"monitor left of the primary, near its left edge", {-1900, 20}, {-1920, 0, 1920, 1040}, 1.0, {-1892, 28}},
        {"monitor above the primary", {300, -300}, {0, -1080, 1920, 1080}, 1.0, {308, -480}},
        {"pointer far outside, extreme values", {kMax, kMax}, full_hd, 1.0, {1540, 560}},
        {"work area at the end of the range",
         {kMax, kMax},
         {kMax - 100, kMax - 100, 100, 100},
         1.0,
         {kMax - 100, kMax - 100}},
        {"pointer at the start of the range", {kMin, kMin}, {kMin, kMin, 1920, 1040}, 1.0, {kMin + 8, kMin + 8}},
    };
    for (const auto& c : cases) {
        const Point p = popup_position(c.pointer, c.work, popup_physical_size(c.scale));
        EXPECT_EQ(p, c.expected) << c.name;
    }
}

TEST(PopupPlacement, SizeRoundsHalfAwayFromZero) {
    EXPECT_EQ(popup_physical_size(1.0), (PopupSize{380, 480}));
    EXPECT_EQ(popup_physical_size(1.5), (PopupSize{570, 720}));
    EXPECT_EQ(popup_physical_size(1.25), (PopupSize{475, 600}));
    // 1.125 is exact in binary, so 380 * 1.125 is exactly 427.5 and the tie is really exercised.
    EXPECT_EQ(popup_physical_size(1.125), (PopupSize{428, 540}));     // 427.5 rounds up
    EXPECT_EQ(popup_physical_size(-1.125), (PopupSize{-428, -540}));  // and away from zero below it
    EXPECT_EQ(popup_physical_size(1e10), (PopupSize{kMax, kMax}));
    EXPECT_EQ(popup_physical_size(std::nan("")), (PopupSize{0, 0}));
}

TEST(PhysicalPoint, TruncatesAndSaturates) {
    struct Case {
        double in;
        int32_t out;
    };
    // Casting NaN or an out-of-range double to int32_t is undefined in C++, so these results need
    // explicit handling before the cast.
    const Case cases[] = {
        {2.7, 2},
        {-2.7, -2},
        {0.0, 0},
        {1e12, kMax},
        {-1e12, kMin},
        {std::nan(""), 0},
        {2147483647.9, kMax},
        {-2147483648.9, kMin},
        {std::numeric_limits<double>::infinity(), kMax},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saturate_to_i32(c.in), c.out) << c.in;
    EXPECT_EQ(physical_point(-100.9, 5.5), (Point{-100, 5}));
}

}  // namespace
}  // namespace vornic
