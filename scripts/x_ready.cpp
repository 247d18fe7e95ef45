// Waits until the X server named by DISPLAY is ready for a desktop program: it takes connections, a
// window manager announces itself (--wm: the root's _NET_SUPPORTING_WM_CHECK names a window that names
// itself), each --selection has an owner (a tray host owns _NET_SYSTEM_TRAY_S0) and, where a window
// manager runs, a window of each --managed class is on the screen in its frame (the tray host's panel,
// strut and all). It wakes on the server's events (property changes on the root window, windows mapped
// below it, selection owner changes), not on a timer, and gives up at the deadline, naming what was not ready.
// scripts/x-session builds and runs it.
//   x_ready [--wm] [--selection NAME]... [--managed CLASS]... [--timeout-ms N]
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t atom(xcb_connection_t* c, const std::string& name) {
    Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window a WINDOW property names, or none.
xcb_window_t window_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name) {
    Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) return XCB_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// The window manager's check window is set on the root and names itself.
bool wm_ready(xcb_connection_t* c, xcb_window_t root, xcb_atom_t check) {
    const xcb_window_t w = window_property(c, root, check);
    return w != XCB_NONE && window_property(c, w, check) == w;
}

bool has_class(xcb_connection_t* c, xcb_window_t window, const std::string& cls) {
    Owned<xcb_get_property_reply_t> names(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!names) return false;
    const char* text = static_cast<const char*>(xcb_get_property_value(names.get()));
    const std::string both(text, size_t(xcb_get_property_value_length(names.get())));
    // "instance\0class\0"
    for (size_t at = 0; at < both.size();) {
        const size_t end = std::min(both.find('\0', at), both.size());
        if (both.compare(at, end - at, cls) == 0) return true;
        at = end + 1;
    }
    return false;
}

// A window of that WM_CLASS (instance or class) is on the screen: viewable at the top level or inside
// the frame the window manager put around it, so the window manager has taken it in.
bool on_screen(xcb_connection_t* c, xcb_window_t root, const std::string& cls) {
    std::vector<xcb_window_t> level{root};
    for (int depth = 0; depth < 2; ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t parent : level) {
            Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
            if (!tree) continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
        }
        for (xcb_window_t w : next) {
            if (!has_class(c, w, cls)) continue;
            // Its own map and property changes wake the wait from now on: inside a frame they are not
            // reported to the root. Asked before the look below, so no change falls between the two.
            const uint32_t watch = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &watch);
            Owned<xcb_get_window_attributes_reply_t> attrs(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
            if (attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE) return true;
        }
        level = std::move(next);
    }
    return false;
}

bool owned(xcb_connection_t* c, xcb_atom_t selection) {
    Owned<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply && reply->owner != XCB_NONE;
}

// The next event, or null at the deadline or when the connection broke.
Owned<xcb_generic_event_t> next_event(xcb_connection_t* c, SteadyClock::time_point until) {
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(c)) return Owned<xcb_generic_event_t>(event);
        if (xcb_connection_has_error(c)) return nullptr;
        xcb_flush(c);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - SteadyClock::now()).count();
        if (left <= 0) return nullptr;
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, int(left));
    }
}

bool lists(xcb_connection_t* c, xcb_window_t root, xcb_atom_t client_list, xcb_window_t window) {
    Owned<xcb_get_property_reply_t> list(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, client_list, XCB_ATOM_WINDOW, 0, 1 << 16), nullptr));
    if (!list || list->format != 32) return false;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    return std::find(windows, windows + xcb_get_property_value_length(list.get()) / 4, window) !=
           windows + xcb_get_property_value_length(list.get()) / 4;
}

// A window manager that has announced itself may still lose a map request made while it starts up, so a
// probe window is mapped (again every 250 ms) until it takes it into a frame; once it is gone from the
// client list again, the window manager is taking requests.
bool wm_takes_windows(xcb_connection_t* c, const xcb_screen_t& screen, SteadyClock::time_point deadline) {
    const xcb_window_t probe = xcb_generate_id(c);
    const uint32_t probe_mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen.root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen.root_visual, XCB_CW_EVENT_MASK, &probe_mask);
    bool framed = false;
    while (!framed && SteadyClock::now() < deadline) {
        xcb_map_window(c, probe);
        const auto retry = std::min(deadline, SteadyClock::now() + std::chrono::milliseconds(250));
        while (auto event = next_event(c, retry)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type != XCB_REPARENT_NOTIFY) continue;
            const auto& r = reinterpret_cast<const xcb_reparent_notify_event_t&>(*event);
            if (r.window == probe && r.parent != screen.root) {
                framed = true;
                break;
            }
        }
    }
    xcb_destroy_window(c, probe);
    if (!framed) return false;
    const xcb_atom_t client_list = atom(c, "_NET_CLIENT_LIST");
    while (lists(c, screen.root, client_list, probe))
        if (!next_event(c, deadline)) return false;
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: x_ready [--wm] [--selection NAME]... [--managed CLASS]... [--timeout-ms N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool want_wm = false;
    std::vector<std::string> selections;
    std::vector<std::string> classes;
    long timeout_ms = 15000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--wm") {
            want_wm = true;
        } else if (arg == "--selection" && i + 1 < argc) {
            selections.emplace_back(argv[++i]);
        } else if (arg == "--managed" && i + 1 < argc) {
            classes.emplace_back(argv[++i]);
        } else if (arg == "--timeout-ms" && i + 1 < argc) {
            timeout_ms = std::strtol(argv[++i], nullptr, 10);
        } else {
            return usage();
        }
    }
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeout_ms);

    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(c)) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "x_ready: cannot connect to the X server %s\n",
                     display ? display : "(DISPLAY is not set)");
        return 1;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_number && it.rem; ++i)
        xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;

    // Events first, then the first look: a change between the two still wakes the wait below.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    std::vector<xcb_atom_t> selection_atoms;
    for (const auto& name : selections)
        selection_atoms.push_back(atom(c, name));
    if (!selection_atoms.empty()) {
        Owned<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        if (!version) {
            std::fprintf(stderr, "x_ready: the X server lacks XFIXES\n");
            return 1;
        }
        for (xcb_atom_t s : selection_atoms)
            xcb_xfixes_select_selection_input(c, root, s, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    }
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");

    for (;;) {
        std::string missing;
        if (want_wm && !wm_ready(c, root, check)) missing += " a window manager";
        for (size_t i = 0; i < selections.size(); ++i)
            if (!owned(c, selection_atoms[i])) missing += " an owner of " + selections[i];
        // Without a window manager nothing is managed; the window then only has to exist, which the
        // selection owner stands for.
        if (!classes.empty() && wm_ready(c, root, check))
            for (const auto& cls : classes)
                if (!on_screen(c, root, cls)) missing += " a " + cls + " window on the screen";
        if (missing.empty()) {
            if (!want_wm || wm_takes_windows(c, *it.data, deadline)) return 0;
            std::fprintf(stderr, "x_ready: after %ld ms the window manager still took no window\n", timeout_ms);
            return 1;
        }
        if (xcb_connection_has_error(c)) {
            std::fprintf(stderr, "x_ready: the X server closed the connection\n");
            return 1;
        }
        // Any event may be the one awaited; the conditions are looked at again after each.
        if (!next_event(c, deadline)) {
            std::fprintf(stderr, "x_ready: after %ld ms still waiting for%s\n", timeout_ms, missing.c_str());
            return 1;
        }
    }
}
