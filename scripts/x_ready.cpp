// Waits until the X server named by DISPLAY is ready for a desktop program: it takes connections, a
// window manager announces itself (--wm: the root's _NET_SUPPORTING_WM_CHECK names a window that names
// itself) and each --selection has an owner (a tray host owns _NET_SYSTEM_TRAY_S0). It wakes on the
// server's events (property changes on the root window, selection owner changes), not on a timer, and
// gives up at the deadline, naming what was not ready. scripts/x-session builds and runs it.
//   x_ready [--wm] [--selection NAME]... [--timeout-ms N]
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <poll.h>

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

bool owned(xcb_connection_t* c, xcb_atom_t selection) {
    Owned<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply && reply->owner != XCB_NONE;
}

int usage() {
    std::fprintf(stderr, "usage: x_ready [--wm] [--selection NAME]... [--timeout-ms N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool want_wm = false;
    std::vector<std::string> selections;
    long timeout_ms = 15000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--wm") {
            want_wm = true;
        } else if (arg == "--selection" && i + 1 < argc) {
            selections.emplace_back(argv[++i]);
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
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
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
    const xcb_atom_t check = want_wm ? atom(c, "_NET_SUPPORTING_WM_CHECK") : XCB_ATOM_NONE;

    for (;;) {
        std::string missing;
        if (want_wm && !wm_ready(c, root, check)) missing += " a window manager";
        for (size_t i = 0; i < selections.size(); ++i)
            if (!owned(c, selection_atoms[i])) missing += " an owner of " + selections[i];
        if (missing.empty()) return 0;
        if (xcb_connection_has_error(c)) {
            std::fprintf(stderr, "x_ready: the X server closed the connection\n");
            return 1;
        }
        // Any event may be the one awaited; the conditions are looked at again after each.
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        while (!event) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
            if (left <= 0) {
                std::fprintf(stderr, "x_ready: after %ld ms still waiting for%s\n", timeout_ms, missing.c_str());
                return 1;
            }
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&p, 1, int(left));
            event = xcb_poll_for_event(c);
            if (!event && xcb_connection_has_error(c)) break;
        }
        std::free(event);
    }
}
