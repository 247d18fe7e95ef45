/*
 * Tests x11::X11Screens, which reports monitors, work areas, scale and the pointer position, and
 * the parser xft_dpi. The TwoMonitors tests share one server, set up once with xrandr, so whatever
 * a test changes there (resources, docks) it has to undo before it ends. State is changed from
 * outside with xdotool, xrdb or a raw xcb window and then read back through X11Screens. The
 * remaining tests cover a bare server, an unreachable one and resource text without any server.
 */
#include <gtest/gtest.h>

#include "x11_screens.hpp"
#include "xcb_support.hpp"
#include "x_session.hpp"

namespace vornic::testing {
namespace {

// Gives failure messages a readable rectangle, such as "1920,0 1920x1080".
std::string describe(const Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// One screen of 3840x1080 split by RandR into two monitors: "left" at x 0 (taking over the automatic monitor
// of the only output) and the primary one right of it.
// X11 coordinates start at the top-left corner of the screen, so a monitor left of the primary one has
// x 0 here, where Windows would give it a negative x.
class TwoMonitors : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto s = XSession::start({.width = 3840, .height = 1080});
        ASSERT_TRUE(s) << s.error();
        session_ = std::move(*s);
        // The geometry reads width in pixels/millimetres x height in pixels/millimetres + x + y.
        // The star marks the monitor as primary, and "none" defines one that has no output of its
        // own.
        for (auto args :
             {std::vector<std::string>{"xrandr", "--setmonitor", "left", "1920/508x1080/286+0+0", "screen"},
              std::vector<std::string>{"xrandr", "--setmonitor", "*right", "1920/508x1080/286+1920+0", "none"}}) {
            auto r = session_->run(args);
            ASSERT_TRUE(r.ok()) << r.err;
        }
    }
    // Stops the server when the suite ends instead of leaving it to the destruction of statics at
    // process exit.
    static void TearDownTestSuite() { session_.reset(); }
    static XSession& x() { return *session_; }

    static std::unique_ptr<XSession> session_;
};
std::unique_ptr<XSession> TwoMonitors::session_;

// The two rectangles meet without overlap: the left one covers x 0 to 1919 and the right one x
// 1920 to 3839.
const Rect kLeft{0, 0, 1920, 1080};
const Rect kRight{1920, 0, 1920, 1080};

TEST_F(TwoMonitors, ListsBothAndNamesThePrimary) {
    x11::X11Screens screens(x().display());
    auto monitors = screens.monitors();
    ASSERT_TRUE(monitors) << monitors.error();
    ASSERT_EQ(monitors->size(), 2u);
    // The rectangles are searched for and not compared by index, so the test does not depend on
    // the order of the list.
    std::vector<Rect> rects = {(*monitors)[0].rect, (*monitors)[1].rect};
    EXPECT_NE(std::find(rects.begin(), rects.end(), kLeft), rects.end());
    EXPECT_NE(std::find(rects.begin(), rects.end(), kRight), rects.end());

    auto primary = screens.primary_monitor();
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->rect, kRight) << describe(primary->rect);
}

TEST_F(TwoMonitors, FindsTheMonitorUnderAPoint) {
    struct Case {
        Point p;
        std::optional<Rect> monitor;
    };
    // Right and bottom edges are exclusive: x 1919 is still on the left monitor, 1920 is already
    // on the right one, and 3840 or y 1080 is on none. A point outside gives no monitor rather
    // than the nearest one.
    const Case cases[] = {
        {{0, 0}, kLeft},           {{1919, 1079}, kLeft},     {{1920, 0}, kRight},     {{3839, 1079}, kRight},
        {{3840, 0}, std::nullopt}, {{0, 1080}, std::nullopt}, {{-1, 5}, std::nullopt},
    };
    x11::X11Screens screens(x().display());
    for (const auto& c : cases) {
        auto m = screens.monitor_at(c.p);
        // Comparing presence first, and fatally, guarantees that c.monitor holds a value whenever
        // m does.
        ASSERT_EQ(m.has_value(), c.monitor.has_value()) << c.p.x << "," << c.p.y;
        if (m) {
            EXPECT_EQ(m->rect, *c.monitor) << c.p.x << "," << c.p.y;
        }
    }
}

TEST_F(TwoMonitors, ReadsThePointerWhereXdotoolPutIt) {
    x11::X11Screens screens(x().display());
    // The points lie on both monitors and on each side of their shared edge, so a position given
    // relative to a monitor instead of the whole screen would show up.
    for (Point p : {Point{5, 7}, Point{1919, 1079}, Point{1920, 0}, Point{3000, 640}}) {
        auto moved = x().run({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y)});
        ASSERT_TRUE(moved.ok()) << moved.err;
        auto at = screens.pointer_position();
        ASSERT_TRUE(at) << at.error();
        EXPECT_EQ(*at, p) << at->x << "," << at->y;
    }
}

TEST_F(TwoMonitors, ScaleFollowsXftDpi) {
    struct Case {
        const char* resources;  // merged with xrdb; null removes every resource
        double scale;
    };
    // The scale is the dpi over 96: 144 / 96 = 1.5 and 120 / 96 = 1.25. Each merge replaces the
    // value of the case before it, and without the resource the scale is 1.
    const Case cases[] = {{nullptr, 1.0}, {"Xft.dpi: 144\n", 1.5}, {"Xft.dpi: 120\n", 1.25}, {"Xft.dpi: 96\n", 1.0}};
    // One object serves all cases, so it has to notice resources that change after it was created.
    x11::X11Screens screens(x().display());
    for (const auto& c : cases) {
        auto r = c.resources ? x().run({"xrdb", "-nocpp", "-merge"}, {.stdin_data = c.resources})
                             : x().run({"xrdb", "-nocpp", "-remove"});
        ASSERT_TRUE(r.ok()) << r.err;
        // One point on each monitor: the resource belongs to the whole display, so both must get
        // the same scale.
        for (Point p : {Point{10, 10}, Point{2000, 10}}) {
            auto m = screens.monitor_at(p);
            ASSERT_TRUE(m);
            EXPECT_EQ(m->scale_factor, c.scale) << (c.resources ? c.resources : "no resources");
        }
    }
    // The server is shared, so the resources are cleared for the tests that follow.
    ASSERT_TRUE(x().run({"xrdb", "-nocpp", "-remove"}).ok());
}

// A dock along the bottom of the right monitor, as a panel would be: openbox takes its strut out of the work
// area, and each monitor's work area is that area clipped to the monitor.
TEST_F(TwoMonitors, WorkAreaLeavesOutADock) {
    xcb_connection_t* c = xcb_connect(x().display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto atom = [&](const char* name) {
        x11::Owned<xcb_intern_atom_reply_t> r(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr));
        return r->atom;
    };
    const xcb_window_t dock = xcb_generate_id(c);
    // The dock starts at y 1040 and is 40 high, so it ends exactly at the screen's bottom edge,
    // 1080.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, dock, screen->root, 1920, 1040, 1920, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const xcb_atom_t dock_type = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, dock, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock_type);
    // left, right, top, bottom, then the start and end of each edge's span: 40 pixels at the bottom, x 1920..3839.
    const uint32_t strut[12] = {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 1920, 3839};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, dock, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                        strut);
    // Property changes are selected before the dock is mapped, so the update that openbox makes in
    // response cannot slip by unseen.
    const uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &watch);
    const xcb_atom_t workarea = atom("_NET_WORKAREA");
    xcb_map_window(c, dock);
    xcb_flush(c);

    // _NET_WORKAREA holds x, y, width and height for each desktop, so item 3 is the first
    // desktop's height. A missing or short property gives -1, which matches neither height waited
    // for.
    auto workarea_height = [&] {
        auto p = x11::get_property(c, screen->root, workarea);
        auto v = p ? p->items32() : std::vector<uint32_t>{};
        return v.size() >= 4 ? int(v[3]) : -1;
    };
    const auto deadline = deadline_in(10s);
    // The property is read before each wait, because it may already have the wanted value and then
    // no further event would come.
    while (workarea_height() != 1040) {
        auto e = x11::wait_for_event(
            c,
            [&](const xcb_generic_event_t& ev) {
                return x11::event_type(ev) == XCB_PROPERTY_NOTIFY &&
                       reinterpret_cast<const xcb_property_notify_event_t&>(ev).atom == workarea;
            },
            deadline);
        ASSERT_TRUE(e) << "openbox did not shrink the work area";
    }

    x11::X11Screens screens(x().display());
    // With the strut gone the screen's work area is 3840x1040. Clipped to the left monitor this is
    // 1920x1040, so the left one loses the 40 rows too although the dock stands on the right.
    auto left = screens.monitor_at({100, 100});
    auto right = screens.monitor_at({2000, 100});
    ASSERT_TRUE(left && right);
    // Openbox's single work area is the screen less the strut; each monitor's is its share of it.
    EXPECT_EQ(left->work_area, (Rect{0, 0, 1920, 1040})) << describe(left->work_area);
    EXPECT_EQ(right->work_area, (Rect{1920, 0, 1920, 1040})) << describe(right->work_area);
    EXPECT_EQ(right->rect, kRight);

    xcb_destroy_window(c, dock);
    xcb_flush(c);
    // Waiting for the full height keeps the dock's strut from reaching into the next test on this
    // server.
    while (workarea_height() != 1080)
        ASSERT_TRUE(x11::wait_for_event(
            c, [](const xcb_generic_event_t& ev) { return x11::event_type(ev) == XCB_PROPERTY_NOTIFY; },
            deadline_in(10s)));
    xcb_disconnect(c);
}

// With no monitors defined by xrandr, no window manager and no resources, every value has to come
// from a fallback or from the server's own single screen.
TEST(Screens, WithoutRandrMonitorsOrWindowManagerTheScreenIsOneMonitor) {
    auto session = XSession::start({.width = 1280, .height = 800, .window_manager = false});
    ASSERT_TRUE(session) << session.error();
    x11::X11Screens screens((*session)->display());
    auto primary = screens.primary_monitor();
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->rect, (Rect{0, 0, 1280, 800}));
    // No window manager publishes a work area: the whole monitor is available.
    EXPECT_EQ(primary->work_area, primary->rect);
    EXPECT_EQ(primary->scale_factor, 1.0);
    auto monitors = screens.monitors();
    ASSERT_TRUE(monitors);
    EXPECT_EQ(monitors->size(), 1u);
}

TEST(Screens, ReportsAnUnreachableServer) {
    x11::X11Screens screens(":999999");
    auto p = screens.pointer_position();
    ASSERT_FALSE(p);
    // The message has to name the display, so that a failure can be traced to the server that was
    // asked for.
    EXPECT_NE(p.error().find(":999999"), std::string::npos) << p.error();
    EXPECT_FALSE(screens.primary_monitor());
    EXPECT_FALSE(screens.monitor_at({0, 0}));
}

TEST(XftDpi, ReadsTheResourceAsXrdbWritesIt) {
    struct Case {
        const char* resources;
        std::optional<int> dpi;
    };
    // Only a positive whole number under the exact name counts. A last line without a newline is
    // accepted and other resources around it are skipped, while a longer name (Xft.dpix), a
    // wildcard, a fraction, zero and a negative number all give no value.
    const Case cases[] = {
        {"Xft.dpi:\t144\n", 144},
        {"Xcursor.size:\t24\nXft.dpi:\t192\nXft.antialias:\t1\n", 192},
        {"Xft.dpi: 120", 120},
        {"", std::nullopt},
        {"Xft.dpi:\t\n", std::nullopt},
        {"Xft.dpi:\tbig\n", std::nullopt},
        {"Xft.dpi:\t0\n", std::nullopt},
        {"Xft.dpi:\t-96\n", std::nullopt},
        {"Xft.dpi:\t96.5\n", std::nullopt},
        {"Xft.dpix:\t144\n", std::nullopt},
        {"*dpi:\t144\n", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(x11::xft_dpi(c.resources), c.dpi) << c.resources;
}

}  // namespace
}  // namespace vornic::testing
