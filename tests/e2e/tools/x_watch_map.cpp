// Watches the X server for top-level windows being put on the screen and reports each at once, so a
// measurement of "shortcut to window on screen" does not depend on how often it looks.
//
//   x_watch_map     prints "ready" once it listens, then one line per window mapped or unmapped:
//                   "<ms since the epoch> mapped <title>" / "<ms> unmapped <title>"; ends when its standard
//                   input closes or the X connection is lost
//                   A line "key <keysym> ..." on its standard input (keysyms in hexadecimal, such as
//                   "key ffe3 ffe9 61" for Ctrl+Alt+A) presses those keys in order and releases them in
//                   reverse, as a user would, and prints "<ms> pressed" with the moment the press was
//                   sent: the start of a "shortcut to window on screen", free of a helper's start-up.
//
// Client windows are created as children of the root and reparented by the window manager; the watcher
// listens to every child of the root, present at its start or created later, for its own map events.
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "x_press_keys.hpp"

namespace {

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, uint16_t(std::char_traits<char>::length(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                         &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

std::string text_property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    auto cookie = xcb_get_property(c, 0, w, property, type, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                                          &std::free);
    if (!reply || reply->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       size_t(xcb_get_property_value_length(reply.get())));
}

void listen_to(xcb_connection_t* c, xcb_window_t w) {
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
}

bool press(xcb_connection_t* c, xcb_window_t root, const std::string& keysyms) {
    return vornic::xtools::press_keysyms(c, root, keysyms);
}

}  // namespace

int main() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 2;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t net_name = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    auto title = [&](xcb_window_t w) {
        std::string name = text_property(c, w, net_name, utf8);
        return name.empty() ? text_property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : name;
    };

    const uint32_t root_mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &root_mask);
    auto tree = xcb_query_tree(c, root);
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> children(xcb_query_tree_reply(c, tree, nullptr),
                                                                           &std::free);
    if (children) {
        xcb_window_t* kids = xcb_query_tree_children(children.get());
        for (int i = 0; i < xcb_query_tree_children_length(children.get()); ++i)
            listen_to(c, kids[i]);
    }
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);

    std::string pending;  // standard input up to its next line end
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const long long at = now_ms();
            switch (event->response_type & 0x7f) {
                case XCB_CREATE_NOTIFY: {
                    auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
                    if (e->parent == root) listen_to(c, e->window);
                    break;
                }
                case XCB_MAP_NOTIFY:
                case XCB_UNMAP_NOTIFY: {
                    // Each window's own notice (event == window), not the root's copy for its children.
                    const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                    const xcb_window_t w = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window
                                                  : reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
                    const xcb_window_t to = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->event
                                                   : reinterpret_cast<xcb_unmap_notify_event_t*>(event)->event;
                    if (w != to) break;
                    const std::string name = title(w);
                    if (!name.empty()) std::printf("%lld %s %s\n", at, mapped ? "mapped" : "unmapped", name.c_str());
                    std::fflush(stdout);
                    break;
                }
                default: break;
            }
            std::free(event);
        }
        xcb_flush(c);
        if (xcb_connection_has_error(c)) return 0;
        if (poll(fds, 2, -1) < 0) return 2;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buf[256];
            const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) return 0;
            pending.append(buf, size_t(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                const std::string line = pending.substr(0, end);
                if (line.rfind("key ", 0) != 0) continue;
                const long long at = now_ms();
                if (press(c, root, line.substr(4)))
                    std::printf("%lld pressed\n", at);
                else
                    std::printf("no key for %s\n", line.c_str());
                std::fflush(stdout);
            }
        }
    }
}
