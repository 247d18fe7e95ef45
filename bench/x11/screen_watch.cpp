// Reads the screen of an X server while a window opens, to time "shortcut to pixels on screen" the way a
// user sees it and to catch a window that shows a black or white surface before its content.
//
//   screen_watch   lays a gradient on the root window as the desktop picture (no pixel of it is near
//                  black or near white, and a dimmed copy of it is neither), prints "ready", then reads
//                  commands, one a line, from its standard input:
//     key <keysym> ...   presses the keys (hexadecimal keysyms) in order and releases them in reverse,
//                        then watches the screen (below)
//     tap <keysym> ...   presses the keys as "key" does, prints "<ms> tapped" and does not watch (a close)
//     exec <command>     runs the command through /bin/sh, detached, then watches the screen
//     rest               waits until the screen shows what it showed before the last opening again (5 s
//                        at most) and prints "<ms> rest" or "<ms> busy"
//   Watching prints one line once the picture has settled (alike for 200 ms; or after 5 s):
//     "opened <start> <mapped> <content> <fault> <fault_ms> <readings>"
//   Readings are compared with the screen as it was just before the key or the command.
//   Times are in ms since the epoch (mapped: the first top-level window mapped after the start, -1 if
//   none; content: the first reading that already shows the settled picture, -1 if it never settled),
//   fault "black", "white" or "none": what the screen showed before the content, and for how long.
//
// The screen is read as full-width rows, one every height/64 pixels, all requested at once: a reading
// takes a few milliseconds even at 3840×2160, so the moment the picture appears is known to that.
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../tests/e2e/tools/x_press_keys.hpp"

namespace {

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

struct Screen {
    xcb_connection_t* c = nullptr;
    xcb_screen_t* s = nullptr;
    int width = 0;
    int height = 0;
    int step = 1;
    std::vector<uint32_t> desktop;  // the desktop picture at the sampled rows
};

uint32_t desktop_pixel(int x, int y, int w, int h) {
    const uint32_t r = uint32_t(40 + x * 175 / std::max(1, w - 1));
    const uint32_t g = uint32_t(40 + y * 175 / std::max(1, h - 1));
    return (r << 16) | (g << 8) | 160u;
}

void lay_desktop(Screen& sc) {
    xcb_connection_t* c = sc.c;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, sc.s->root_depth, pixmap, sc.s->root, uint16_t(sc.width), uint16_t(sc.height));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    const int rows_per_strip = std::max(1, 200000 / (sc.width * 4));
    std::vector<uint32_t> strip;
    for (int y0 = 0; y0 < sc.height; y0 += rows_per_strip) {
        const int rows = std::min(rows_per_strip, sc.height - y0);
        strip.resize(size_t(rows) * sc.width);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < sc.width; ++x)
                strip[size_t(y) * sc.width + x] = desktop_pixel(x, y0 + y, sc.width, sc.height);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(sc.width), uint16_t(rows), 0, int16_t(y0), 0,
                      sc.s->root_depth, uint32_t(strip.size() * 4), reinterpret_cast<const uint8_t*>(strip.data()));
    }
    const uint32_t background = pixmap;
    xcb_change_window_attributes(c, sc.s->root, XCB_CW_BACK_PIXMAP, &background);
    xcb_clear_area(c, 0, sc.s->root, 0, 0, 0, 0);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
}

// The sampled rows as they are on the screen now: what a reading is compared with.
void take_baseline(Screen& sc) {
    sc.desktop.clear();
    for (int y = sc.step / 2; y < sc.height; y += sc.step) {
        Reply<xcb_get_image_reply_t> reply(
            xcb_get_image_reply(
                sc.c,
                xcb_get_image(sc.c, XCB_IMAGE_FORMAT_Z_PIXMAP, sc.s->root, 0, int16_t(y), uint16_t(sc.width), 1, ~0u),
                nullptr),
            &std::free);
        const auto* px = reply && xcb_get_image_data_length(reply.get()) >= sc.width * 4
                             ? reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply.get()))
                             : nullptr;
        for (int x = 0; x < sc.width; ++x)
            sc.desktop.push_back(px ? px[x] & 0xffffffu : desktop_pixel(x, y, sc.width, sc.height));
    }
}

// What one reading of the sampled rows holds, against the desktop picture.
struct Reading {
    long long at = 0;
    size_t changed = 0;  // pixels that differ from the desktop picture
    size_t black = 0;    // of those, near black
    size_t white = 0;    // of those, near white
    uint64_t sum = 0;    // a checksum of the changed pixels, to tell one picture from the next
};

bool read_rows(Screen& sc, Reading& out) {
    std::vector<xcb_get_image_cookie_t> cookies;
    for (int y = sc.step / 2; y < sc.height; y += sc.step)
        cookies.push_back(
            xcb_get_image(sc.c, XCB_IMAGE_FORMAT_Z_PIXMAP, sc.s->root, 0, int16_t(y), uint16_t(sc.width), 1, ~0u));
    out = Reading{};
    size_t index = 0;
    bool ok = true;
    for (auto cookie : cookies) {
        Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(sc.c, cookie, nullptr), &std::free);
        if (!reply || xcb_get_image_data_length(reply.get()) < sc.width * 4) {
            ok = false;
            index += size_t(sc.width);
            continue;
        }
        const auto* px = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply.get()));
        for (int x = 0; x < sc.width; ++x, ++index) {
            const uint32_t p = px[x] & 0xffffffu;
            const uint32_t d = sc.desktop[index];
            if (p == d) continue;
            const int r = int(p >> 16), g = int((p >> 8) & 0xff), b = int(p & 0xff);
            const int dr = int(d >> 16), dg = int((d >> 8) & 0xff), db = int(d & 0xff);
            if (std::abs(r - dr) + std::abs(g - dg) + std::abs(b - db) <= 6) continue;
            ++out.changed;
            if (std::max({r, g, b}) <= 16) ++out.black;
            if (std::min({r, g, b}) >= 240) ++out.white;
            out.sum = out.sum * 1099511628211ull + p + index;
        }
    }
    out.at = now_ms();
    return ok;
}

bool press(xcb_connection_t* c, xcb_window_t root, const std::string& keysyms) {
    return vornic::xtools::press_keysyms(c, root, keysyms);
}

void run_detached(const std::string& command) {
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

void listen_to(xcb_connection_t* c, xcb_window_t w) {
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
}

// Takes the X events that came in: new top-level windows are listened to, the first map after since is kept.
void take_events(xcb_connection_t* c, xcb_window_t root, long long since, long long& mapped) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        const long long at = now_ms();
        const int type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (e->parent == root) listen_to(c, e->window);
        } else if (type == XCB_MAP_NOTIFY) {
            auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (e->window == e->event && mapped < 0 && at >= since) mapped = at;
        }
        std::free(event);
    }
}

// Reads the screen until the picture has settled: alike readings for kSettledMs, with something on it
// that is not mostly black or white. A part of the window drawn first (its panel before its page, say)
// can stay for a few readings, so a shorter wait would take it for the whole.
constexpr long long kSettledMs = 200;

void watch(Screen& sc, long long start) {
    long long mapped = -1;
    std::vector<Reading> readings;
    const long long deadline = start + 5000;
    long long alike_since = -1;  // when the readings began to be alike
    bool settled = false;
    while (now_ms() < deadline) {
        take_events(sc.c, sc.s->root, start, mapped);
        Reading r;
        read_rows(sc, r);
        bool alike = false;
        if (!readings.empty() && r.changed >= 500) {
            const Reading& last = readings.back();
            const size_t diff = r.changed > last.changed ? r.changed - last.changed : last.changed - r.changed;
            alike = r.sum == last.sum || diff * 1000 <= r.changed;
        }
        if (!alike) alike_since = r.at;
        readings.push_back(r);
        if (alike && r.at - alike_since >= kSettledMs && r.black * 10 < r.changed * 9 && r.white * 10 < r.changed * 9) {
            settled = true;
            break;
        }
    }
    take_events(sc.c, sc.s->root, start, mapped);
    long long content = -1;
    const char* fault = "none";
    long long fault_at = -1;
    if (settled) {
        const Reading& final = readings.back();
        // The first reading that already shows the settled picture (a blinking caret aside).
        size_t first = readings.size() - 1;
        for (size_t i = 0; i < readings.size(); ++i) {
            const Reading& r = readings[i];
            const size_t diff = r.changed > final.changed ? r.changed - final.changed : final.changed - r.changed;
            const size_t bw = r.black + r.white, final_bw = final.black + final.white;
            if (diff * 200 <= final.changed && bw <= final_bw + final.changed / 100 + 50) {
                first = i;
                break;
            }
        }
        content = readings[first].at;
        // Before it: a surface mostly black or white where the picture was to be.
        for (size_t i = 0; i < first; ++i) {
            const Reading& r = readings[i];
            if (r.changed < 500) continue;
            if (r.black > final.black + final.changed / 4) {
                fault = "black";
            } else if (r.white > final.white + final.changed / 4) {
                fault = "white";
            } else {
                continue;
            }
            fault_at = r.at;
            break;
        }
    }
    std::printf("opened %lld %lld %lld %s %lld %zu\n", start, mapped, content, fault,
                fault_at < 0 ? 0 : content - fault_at, readings.size());
    std::fflush(stdout);
}

void wait_rest(Screen& sc) {
    const long long deadline = now_ms() + 5000;
    long long ignored = -1;
    Reading r;
    do {
        take_events(sc.c, sc.s->root, 0, ignored);
        read_rows(sc, r);
        if (r.changed < 100) {
            std::printf("%lld rest\n", r.at);
            std::fflush(stdout);
            return;
        }
        poll(nullptr, 0, 5);
    } while (now_ms() < deadline);
    std::printf("%lld busy\n", now_ms());
    std::fflush(stdout);
}

}  // namespace

int main() {
    signal(SIGCHLD, SIG_IGN);  // commands run detached are reaped by the system
    Screen sc;
    sc.c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(sc.c)) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 2;
    }
    sc.s = xcb_setup_roots_iterator(xcb_get_setup(sc.c)).data;
    sc.width = sc.s->width_in_pixels;
    sc.height = sc.s->height_in_pixels;
    sc.step = std::max(1, sc.height / 64);
    if (sc.s->root_depth != 24) {
        std::fprintf(stderr, "only a 24-bit root is handled\n");
        return 2;
    }
    lay_desktop(sc);
    take_baseline(sc);
    const uint32_t root_mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(sc.c, sc.s->root, XCB_CW_EVENT_MASK, &root_mask);
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(sc.c, xcb_query_tree(sc.c, sc.s->root), nullptr),
                                       &std::free);
    if (tree) {
        xcb_window_t* kids = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            listen_to(sc.c, kids[i]);
    }
    xcb_flush(sc.c);
    std::printf("ready\n");
    std::fflush(stdout);

    char* line = nullptr;
    size_t capacity = 0;
    ssize_t n;
    while ((n = getline(&line, &capacity, stdin)) > 0) {
        std::string command(line, size_t(n));
        while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
            command.pop_back();
        long long ignored = -1;
        take_events(sc.c, sc.s->root, 0, ignored);
        if (command.rfind("key ", 0) == 0) {
            take_baseline(sc);
            const long long start = now_ms();
            if (!press(sc.c, sc.s->root, command.substr(4))) {
                std::printf("no key for %s\n", command.c_str());
                std::fflush(stdout);
                continue;
            }
            watch(sc, start);
        } else if (command.rfind("exec ", 0) == 0) {
            take_baseline(sc);
            const long long start = now_ms();
            run_detached(command.substr(5));
            watch(sc, start);
        } else if (command.rfind("tap ", 0) == 0) {
            if (!press(sc.c, sc.s->root, command.substr(4))) std::printf("no key for %s\n", command.c_str());
            std::printf("%lld tapped\n", now_ms());
            std::fflush(stdout);
        } else if (command == "rest") {
            wait_rest(sc);
        }
        if (xcb_connection_has_error(sc.c)) return 0;
    }
    std::free(line);
    return 0;
}
