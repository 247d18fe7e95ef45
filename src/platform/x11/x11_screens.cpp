#include "x11_screens.hpp"

#include <xcb/randr.h>

#include <algorithm>
#include <charconv>

namespace vornic::x11 {
namespace {

constexpr std::string_view kDpiResource = "Xft.dpi:";
// The DPI at which X11 toolkits draw at scale 1.
constexpr double kBaseDpi = 96.0;

// The right and bottom edges are excluded, so side-by-side monitors share no point: with x 0 and
// width 1920, 1919 is inside and 1920 is not. The sums are 64-bit because x plus width can exceed
// 32 bits.
bool contains(const Rect& r, Point p) {
    return int64_t(p.x) >= r.x && int64_t(p.x) < int64_t(r.x) + r.width && int64_t(p.y) >= r.y &&
           int64_t(p.y) < int64_t(r.y) + r.height;
}

std::optional<Rect> intersection(const Rect& a, const Rect& b) {
    const int64_t left = std::max<int64_t>(a.x, b.x);
    const int64_t top = std::max<int64_t>(a.y, b.y);
    const int64_t right = std::min<int64_t>(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    const int64_t bottom = std::min<int64_t>(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    // Rectangles that merely touch have no intersection: 0 to 1920 and 1920 to 3840 give left 1920
    // and right 1920.
    if (right <= left || bottom <= top) return std::nullopt;
    return Rect{int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

struct RawMonitor {
    Rect rect;
    bool primary = false;
};

// RandR 1.5 monitors (what xrandr --listmonitors shows); empty when the server has none to offer.
std::vector<RawMonitor> randr_monitors(xcb_connection_t* c, xcb_window_t root) {
    std::vector<RawMonitor> out;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
    if (!ext || !ext->present) return out;
    // The monitor request exists from RandR 1.5 on, so a server answering 1.4 yields an empty
    // list, while 1.6 or 2.0 passes.
    x11::Owned<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    if (!version || (version->major_version == 1 && version->minor_version < 5)) return out;
    // The last argument asks for active monitors only.
    x11::Owned<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
    if (!reply) return out;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const auto& m = *it.data;
        if (m.width == 0 || m.height == 0) continue;
        out.push_back({{m.x, m.y, m.width, m.height}, m.primary != 0});
    }
    return out;
}

// One factor serves all monitors: an Xft.dpi of 144 gives 1.5. A missing resource string, one that
// is not 8-bit text, or an unusable entry gives 1.
double scale_factor(x11::Connection& c) {
    auto resources = x11::get_property(c.get(), c.root(), XCB_ATOM_RESOURCE_MANAGER);
    if (!resources || resources->format != 8) return 1.0;
    auto dpi =
        xft_dpi(std::string_view(reinterpret_cast<const char*>(resources->bytes.data()), resources->bytes.size()));
    return dpi ? *dpi / kBaseDpi : 1.0;
}

// The work area of the first desktop, as the window manager publishes it.
std::optional<Rect> work_area(x11::Connection& c) {
    auto p = x11::get_property(c.get(), c.root(), c.atom("_NET_WORKAREA"));
    if (!p) return std::nullopt;
    auto v = p->items32();
    // The property holds x, y, width and height for each desktop in turn; fewer than four values
    // make no rectangle.
    if (v.size() < 4) return std::nullopt;
    return Rect{int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])};
}

}  // namespace

// The first line starting with the resource name decides. If its value is unusable the result is
// none, and later lines are not tried.
std::optional<int> xft_dpi(std::string_view resources) {
    while (!resources.empty()) {
        const size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        // A last line without a newline is still handled: it has been taken whole, and the empty
        // rest ends the loop.
        resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
        if (!line.starts_with(kDpiResource)) continue;
        line.remove_prefix(kDpiResource.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        int value = 0;
        auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
        // The number must fill the trimmed line: "120 \r" is trimmed to "120" and accepted, while
        // "96.5" stops at the point and is refused.
        if (ec != std::errc() || ptr != line.data() + line.size() || value <= 0) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

X11Screens::X11Screens(std::string display) : conn_(std::move(display)) {}

OsResult<Point> X11Screens::pointer_position() {
    std::lock_guard lock(mutex_);
    auto c = conn_.get();
    if (!c) return os_error(c.error());
    xcb_connection_t* conn = (*c)->get();
    xcb_generic_error_t* raw = nullptr;
    x11::Owned<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(conn, xcb_query_pointer(conn, (*c)->root()), &raw));
    x11::Error err(raw);
    // A missing reply comes with an error from the server or, when the connection broke, with
    // none; the general text covers the second case.
    if (!reply) return os_error(err ? x11::error_text(*err) : "the pointer position could not be read");
    // same_screen is false when the pointer is on another screen of a multi-screen display.
    if (!reply->same_screen) return os_error("the pointer is on another screen of the display");
    return Point{reply->root_x, reply->root_y};
}

// Call with mutex_ held. Fails only when there is no connection or when neither RandR nor the root
// window gives a size.
OsResult<X11Screens::Layout> X11Screens::read_layout() {
    auto c = conn_.get();
    if (!c) return os_error(c.error());
    x11::Connection& conn = **c;

    auto raw = randr_monitors(conn.get(), conn.root());
    if (raw.empty()) {
        // No RandR monitors: the whole screen is one monitor, at its current size.
        x11::Owned<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(conn.get(), xcb_get_geometry(conn.get(), conn.root()), nullptr));
        if (!geometry) return os_error(conn.broken() ? conn.broken_text() : "the screen size could not be read");
        raw.push_back({{0, 0, geometry->width, geometry->height}, true});
    }
    const double scale = scale_factor(conn);
    const auto work = work_area(conn);

    Layout layout;
    for (const auto& m : raw) {
        // The work area starts as the whole monitor and stays so if the published one does not
        // overlap it. With two 1920x1080 monitors side by side and a published area of 3840x1050
        // at (0, 30), each gets 1920x1050, at (0, 30) and (1920, 30).
        Monitor monitor{m.rect, m.rect, scale};
        if (work)
            if (auto clipped = intersection(m.rect, *work)) monitor.work_area = *clipped;
        layout.monitors.push_back(monitor);
    }
    // Like Qt, the first monitor stands in when none is marked primary.
    auto primary = std::find_if(raw.begin(), raw.end(), [](auto& m) { return m.primary; });
    // The index found in raw also fits layout.monitors, because the loop above adds one monitor
    // per raw entry in the same order.
    layout.primary = primary == raw.end() ? 0 : size_t(primary - raw.begin());
    return layout;
}

OsResult<std::vector<Monitor>> X11Screens::monitors() {
    std::lock_guard lock(mutex_);
    auto layout = read_layout();
    if (!layout) return os_error(layout.error());
    return layout->monitors;
}

// A point in a gap between monitors gives none, as does a failed read; where monitors overlap, the
// first in the server's order wins.
std::optional<Monitor> X11Screens::monitor_at(Point p) {
    std::lock_guard lock(mutex_);
    auto layout = read_layout();
    if (!layout) return std::nullopt;
    for (const auto& m : layout->monitors)
        if (contains(m.rect, p)) return m;
    return std::nullopt;
}

std::optional<Monitor> X11Screens::primary_monitor() {
    std::lock_guard lock(mutex_);
    auto layout = read_layout();
    if (!layout) return std::nullopt;
    // The index needs no check: read_layout() does not succeed with an empty list.
    return layout->monitors[layout->primary];
}

}  // namespace vornic::x11
