#include "x11_input.hpp"

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include "keyboard_map.hpp"
#include "wm_class.hpp"

namespace vornic::x11 {
namespace {

using namespace std::chrono_literals;

// How long activation may take before the direct focus fallback is tried.
constexpr auto kActivationDeadline = 500ms;
constexpr xcb_keysym_t kKeysymControlL = 0xffe3;
constexpr xcb_keysym_t kKeysymShiftL = 0xffe1;
constexpr xcb_keysym_t kKeysymInsert = 0xff63;
constexpr xcb_keysym_t kKeysymV = 0x0076;

struct ChordKeys {
    std::vector<std::pair<xcb_keysym_t, const char*>> modifiers;
    xcb_keysym_t key;
    const char* key_name;
};

ChordKeys keys_of(PasteChord chord) {
    switch (chord) {
        case PasteChord::CtrlShiftV: return {{{kKeysymControlL, "Control"}, {kKeysymShiftL, "Shift"}}, kKeysymV, "v"};
        case PasteChord::ShiftInsert: return {{{kKeysymShiftL, "Shift"}}, kKeysymInsert, "Insert"};
        case PasteChord::CtrlV: break;
    }
    return {{{kKeysymControlL, "Control"}}, kKeysymV, "v"};
}

// The window manager's active window: none when it does not publish one, 0 when nothing is active.
std::optional<xcb_window_t> net_active_window(x11::Connection& c) {
    auto p = x11::get_property(c.get(), c.root(), c.atom("_NET_ACTIVE_WINDOW"));
    if (!p || p->type != XCB_ATOM_WINDOW) return std::nullopt;
    auto items = p->items32();
    // A property without items counts as "nothing active", which foreground_window() reports as no
    // window; only a missing or wrongly typed property sends it on to the input focus.
    return items.empty() ? 0 : items[0];
}

// _NET_SUPPORTED lists the hints the window manager handles. Looking there first avoids spending
// the whole deadline on a request that nobody will answer.
bool wm_activates_windows(x11::Connection& c) {
    auto supported = x11::get_property(c.get(), c.root(), c.atom("_NET_SUPPORTED"));
    if (!supported) return false;
    const xcb_atom_t active = c.atom("_NET_ACTIVE_WINDOW");
    for (uint32_t a : supported->items32())
        if (a == active) return true;
    return false;
}

// For a window that is gone the server answers with an error, which shows here as a null reply.
// The result is a snapshot: the window can still be destroyed before the next request.
bool window_exists(xcb_connection_t* c, xcb_window_t w) {
    x11::Owned<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    return reply != nullptr;
}

// The input focus is on the window or on one of its descendants.
bool focus_within(x11::Connection& c, xcb_window_t window) {
    x11::Owned<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c.get(), xcb_get_input_focus(c.get()), nullptr));
    if (!focus) return false;
    xcb_window_t w = focus->focus;
    // Climbs from the focused window towards the root, because toolkits may focus a child of their
    // top-level window. Each step is a round trip, and the limit of 64 bounds the climb.
    for (int depth = 0; depth < 64 && w != XCB_NONE && w != XCB_INPUT_FOCUS_POINTER_ROOT && w != c.root(); ++depth) {
        if (w == window) return true;
        x11::Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), w), nullptr));
        if (!tree) return false;
        w = tree->parent;
    }
    return false;
}

// Asks the window manager to activate the window, as a pager would (source 2), and waits until it reports
// the window as active.
bool activate_through_wm(x11::Connection& c, xcb_window_t window, xcb_timestamp_t time, x11::Deadline deadline) {
    xcb_connection_t* conn = c.get();
    const xcb_atom_t active = c.atom("_NET_ACTIVE_WINDOW");
    const uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(conn, c.root(), XCB_CW_EVENT_MASK, &watch);

    xcb_client_message_event_t msg{};
    msg.response_type = XCB_CLIENT_MESSAGE;
    msg.format = 32;
    msg.window = window;
    msg.type = active;
    msg.data.data32[0] = 2;
    msg.data.data32[1] = time;
    xcb_send_event(conn, 0, c.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&msg));
    xcb_flush(conn);

    bool done = false;
    while (!(done = net_active_window(c) == window)) {
        auto e = x11::wait_for_event(
            conn,
            [&](const xcb_generic_event_t& ev) {
                if (x11::event_type(ev) != XCB_PROPERTY_NOTIFY) return false;
                auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
                return p.window == c.root() && p.atom == active;
            },
            deadline);
        if (!e) {
            done = net_active_window(c) == window;
            break;
        }
    }
    const uint32_t none = 0;
    xcb_change_window_attributes(conn, c.root(), XCB_CW_EVENT_MASK, &none);
    xcb_flush(conn);
    return done;
}

// Without a window manager that activates windows: raise it and give it the input focus directly.
bool focus_directly(x11::Connection& c, xcb_window_t window, xcb_timestamp_t time) {
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // The checked request reports, for example, a window that is not viewable. A request with an
    // outdated time is ignored by the server without an error, so the focus is read back
    // afterwards.
    if (!x11::check(c.get(), xcb_set_input_focus_checked(c.get(), XCB_INPUT_FOCUS_PARENT, window, time))) return false;
    return focus_within(c, window);
}

}  // namespace

X11Input::X11Input(std::string display) : conn_(std::move(display)) {}

std::optional<WindowHandle> X11Input::foreground_window() {
    std::lock_guard lock(mutex_);
    auto c = conn_.get();
    if (!c) return std::nullopt;
    if (auto active = net_active_window(**c)) {
        if (*active == XCB_NONE) return std::nullopt;
        return WindowHandle(*active);
    }
    // Without a published active window the focus window is returned as it is, which may be a
    // child of a top-level window.
    x11::Owned<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply((*c)->get(), xcb_get_input_focus((*c)->get()), nullptr));
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
        focus->focus == (*c)->root())
        return std::nullopt;
    return WindowHandle(focus->focus);
}

bool X11Input::set_foreground(WindowHandle handle) {
    std::lock_guard lock(mutex_);
    auto c = conn_.get();
    if (!c || handle == 0 || handle > UINT32_MAX) return false;
    x11::Connection& conn = **c;
    const auto window = xcb_window_t(handle);
    if (!window_exists(conn.get(), window)) return false;

    const auto deadline = std::chrono::steady_clock::now() + kActivationDeadline;
    x11::EventQueue events(conn, x11::EventQueue::Others::Drop);
    const xcb_timestamp_t time = x11::server_time(conn, events, deadline).value_or(XCB_CURRENT_TIME);
    if (wm_activates_windows(conn) && activate_through_wm(conn, window, time, deadline)) return true;
    return focus_directly(conn, window, time);
}

std::vector<std::string> X11Input::window_class(WindowHandle handle) {
    std::lock_guard lock(mutex_);
    auto c = conn_.get();
    if (!c || handle == 0 || handle > UINT32_MAX) return {};
    xcb_connection_t* conn = (*c)->get();
    auto w = xcb_window_t(handle);
    for (int depth = 0; depth < 64 && w != XCB_NONE && w != (*c)->root(); ++depth) {
        if (auto p = x11::get_property(conn, w, XCB_ATOM_WM_CLASS); p && p->format == 8) {
            auto names = x11::wm_class_names({reinterpret_cast<const char*>(p->bytes.data()), p->bytes.size()});
            if (!names.empty()) return names;
        }
        x11::Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn, xcb_query_tree(conn, w), nullptr));
        if (!tree) return {};
        w = tree->parent;
    }
    return {};
}

OsStatus X11Input::send_paste_chord(PasteChord chord) {
    std::lock_guard lock(mutex_);
    auto c = conn_.get();
    if (!c) return os_error(c.error());
    xcb_connection_t* conn = (*c)->get();
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(conn, &xcb_test_id);
    if (!xtest || !xtest->present) return os_error("the X server offers no XTEST extension");

    // The mapping is read afresh: the user may have switched layouts since the last paste.
    x11::KeyboardMap map(conn);
    const ChordKeys chord_keys = keys_of(chord);
    std::vector<xcb_keycode_t> modifiers;
    for (const auto& [keysym, name] : chord_keys.modifiers) {
        const auto code = map.keycode_of(keysym);
        if (!code) return os_error(std::string("no key of the keyboard is ") + name);
        modifiers.push_back(*code);
    }
    const auto key = map.keycode_typing(chord_keys.key);
    if (!key) return os_error(std::string("no key types ") + chord_keys.key_name + " in the current keyboard layout");

    const xcb_window_t root = (*c)->root();
    auto send = [&](uint8_t type, xcb_keycode_t code) {
        return x11::check(conn, xcb_test_fake_input_checked(conn, type, code, XCB_CURRENT_TIME, root, 0, 0, 0));
    };
    // Modifiers go down in order and up in reverse; each one pressed is released whatever fails later.
    size_t pressed = 0;
    OsStatus result;
    for (; pressed < modifiers.size(); ++pressed) {
        if (auto r = send(XCB_KEY_PRESS, modifiers[pressed]); !r) {
            result =
                os_error(std::string("could not press ") + chord_keys.modifiers[pressed].second + ": " + r.error());
            break;
        }
    }
    if (result) {
        if (auto down = send(XCB_KEY_PRESS, *key); !down)
            result = os_error(std::string("could not press ") + chord_keys.key_name + ": " + down.error());
        else if (auto up = send(XCB_KEY_RELEASE, *key); !up)
            result = os_error(std::string("could not release ") + chord_keys.key_name + ": " + up.error());
    }
    while (pressed > 0) {
        --pressed;
        if (auto up = send(XCB_KEY_RELEASE, modifiers[pressed]); !up && result)
            result =
                os_error(std::string("could not release ") + chord_keys.modifiers[pressed].second + ": " + up.error());
    }
    return result;
}

}  // namespace vornic::x11
