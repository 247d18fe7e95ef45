#include "x11_hotkeys.hpp"

#include <pthread.h>

#include <algorithm>
#include <system_error>

#include "keyboard_map.hpp"
#include "log/log_targets.hpp"
#include "shortcuts/accelerator.hpp"

namespace vornic::x11 {
namespace {

using namespace std::chrono_literals;

constexpr xcb_keysym_t kKeysymNumLock = 0xff7f;
constexpr xcb_keysym_t kKeysymScrollLock = 0xff14;
// The eight modifier bits of a key event's state (the rest are pointer buttons).
constexpr uint16_t kModifierBits = 0xff;
// An auto-repeated key arrives as a release and a press in one burst from the server; this is how long the
// listener looks for the press after a release.
constexpr auto kRepeatPairWait = 20ms;

bool shares_keycode(const std::vector<xcb_keycode_t>& a, const std::vector<xcb_keycode_t>& b) {
    return std::any_of(a.begin(), a.end(), [&](auto k) { return std::find(b.begin(), b.end(), k) != b.end(); });
}

// Every combination of the lock bits, from none to all of them.
std::vector<uint16_t> lock_variants(uint16_t locks) {
    std::vector<uint16_t> out;
    // Subtracting one and masking steps down through the subsets of the bits. For 0x12 it gives
    // 0x12, 0x10, 0x02 and 0, reversed to 0, 0x02, 0x10, 0x12. With no lock bits the result is
    // just 0.
    for (uint16_t s = locks;; s = uint16_t((s - 1) & locks)) {
        out.push_back(s);
        if (s == 0) break;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

X11HotkeyRegistrar::X11HotkeyRegistrar(Logger& log, std::string display) : log_(log), display_(std::move(display)) {}

X11HotkeyRegistrar::~X11HotkeyRegistrar() {
    // The thread is moved out so that it can be joined without mutex_, which the listener needs to
    // finish an event. A handler must not destroy the registrar, as the join would wait for its
    // own thread.
    std::thread listener;
    {
        std::lock_guard lock(mutex_);
        listener = std::move(listener_);
        // Set before the wake-up message is sent, because the listener ends on that message only
        // if it sees the flag. A broken connection needs no message: waiting for an event then
        // returns none.
        stopping_ = true;
        if (conn_ && !conn_->broken() && listener.joinable()) {
            // An event with no mask goes to the client that created the window: the listener itself.
            xcb_client_message_event_t wake{};
            wake.response_type = XCB_CLIENT_MESSAGE;
            wake.format = 32;
            wake.window = conn_->own_window();
            xcb_send_event(conn_->get(), 0, conn_->own_window(), XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&wake));
            xcb_flush(conn_->get());
        }
    }
    if (listener.joinable()) listener.join();
    // Closing the connection releases its grabs.
    conn_.reset();
}

OsResult<x11::Connection*> X11HotkeyRegistrar::connection() {
    if (conn_) {
        // The grabs died with a broken connection; the program's session with the server has ended.
        if (conn_->broken()) return os_error(conn_->broken_text());
        return conn_.get();
    }
    auto c = x11::Connection::open(display_);
    if (!c) return os_error(c.error());
    try {
        // The listener gets the raw connection because conn_ is not set yet. It is set only once
        // the thread runs, so a failed start closes the connection and the next call begins
        // afresh.
        listener_ = std::thread([this, conn = (*c)->get()] { listen(conn); });
    } catch (const std::system_error& e) {
        return os_error(std::string("could not start the hotkeys thread: ") + e.what());
    }
    conn_ = std::move(*c);
    return conn_.get();
}

OsStatus X11HotkeyRegistrar::register_hotkey(const std::string& accelerator, std::function<void(HotkeyState)> handler) {
    auto parsed = parse_accelerator(accelerator);
    if (!parsed) return os_error(parsed.error());
    const KeyInfo& key = key_info(parsed->key);

    std::lock_guard lock(mutex_);
    auto c = connection();
    if (!c) return os_error(c.error());
    xcb_connection_t* conn = (*c)->get();
    const xcb_window_t root = (*c)->root();

    x11::KeyboardMap keys(conn);
    const auto keycodes = keys.keycodes_of(key.x11_keysym);
    if (keycodes.empty()) return os_error("no key of the keyboard types " + std::string(key.name));
    const uint16_t modifiers = x11_modifier_mask(parsed->modifiers);
    // Two registrations clash when their modifiers are equal and they have at least one keycode in
    // common, even if their key names differ.
    for (const auto& r : registrations_)
        if (r.modifiers == modifiers && shares_keycode(r.keycodes, keycodes))
            return os_error("the key combination is already registered");

    // Which modifier bits NumLock and ScrollLock use depends on the keyboard mapping, so they are
    // looked up; CapsLock has a fixed bit.
    uint16_t locks =
        XCB_MOD_MASK_LOCK | keys.modifier_mask_of(kKeysymNumLock) | keys.modifier_mask_of(kKeysymScrollLock);
    // A bit that the combination itself asks for is not treated as a lock, or on_press would mask
    // it out and the same grab would be sent twice.
    locks &= uint16_t(~modifiers);

    struct Pending {
        Grab grab;
        xcb_void_cookie_t cookie;
    };
    std::vector<Pending> pending;
    // With two keycodes and three lock bits this sends 2 * 8 = 16 grabs. They all go out before
    // the first answer is awaited, which saves a round trip per grab.
    for (xcb_keycode_t k : keycodes)
        for (uint16_t variant : lock_variants(locks)) {
            const uint16_t mods = modifiers | variant;
            pending.push_back(
                {{k, mods}, xcb_grab_key_checked(conn, 1, root, mods, k, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
        }

    Registration reg;
    reg.keycodes = keycodes;
    reg.modifiers = modifiers;
    std::optional<std::string> failure;
    // Goes on after a failure, because the grabs that succeeded must be known to be released
    // again. The first error is the one reported.
    for (const auto& p : pending) {
        x11::Error err(xcb_request_check(conn, p.cookie));
        if (!err) {
            reg.grabs.push_back(p.grab);
        } else if (!failure) {
            failure = err->error_code == XCB_ACCESS ? std::string(kUnavailable)
                                                    : "could not grab the key combination: " + x11::error_text(*err);
        }
    }
    // A request check also returns no error when the connection is gone, so without this test lost
    // grabs would count as granted.
    if (!failure && xcb_connection_has_error(conn)) failure = (*c)->broken_text();
    // Ungrab requests only enter the output buffer, so the round trip after them is what gets them
    // to the server before this returns.
    if (failure) {
        // Nothing of a combination stays grabbed when any part of it failed.
        for (const auto& g : reg.grabs)
            xcb_ungrab_key(conn, g.keycode, root, g.modifiers);
        (void)x11::round_trip(conn);
        return os_error(*failure);
    }
    reg.handler = std::make_shared<std::function<void(HotkeyState)>>(std::move(handler));
    lock_masks_ = locks;
    registrations_.push_back(std::move(reg));
    return {};
}

OsStatus X11HotkeyRegistrar::unregister_all() {
    std::lock_guard lock(mutex_);
    // Taken out first, so that events still on their way find no registration. A combination that
    // is held down at this moment gets no Released call.
    auto registrations = std::move(registrations_);
    registrations_.clear();
    // The server drops a client's grabs with its connection, so there is nothing left to release.
    if (!conn_ || conn_->broken()) return {};
    xcb_connection_t* conn = conn_->get();
    std::vector<xcb_void_cookie_t> cookies;
    for (const auto& r : registrations)
        for (const auto& g : r.grabs)
            cookies.push_back(xcb_ungrab_key_checked(conn, g.keycode, conn_->root(), g.modifiers));
    std::optional<std::string> failure;
    for (auto cookie : cookies)
        if (auto r = x11::check(conn, cookie); !r && !failure) failure = r.error();
    if (failure) return os_error("could not release a key combination: " + *failure);
    return {};
}

void X11HotkeyRegistrar::listen(xcb_connection_t* c) {
    pthread_setname_np(pthread_self(), "hotkeys");
    x11::Event pending;
    for (;;) {
        x11::Event e = pending ? std::move(pending) : x11::Event(xcb_wait_for_event(c));
        if (!e) {
            if (!stopping_)
                log_.error(log_target::platform_x11, "hotkey listener stopped: {}",
                           "the connection to the X server was lost");
            return;
        }
        switch (x11::event_type(*e)) {
            case XCB_KEY_PRESS: on_press(*reinterpret_cast<const xcb_key_press_event_t*>(e.get())); break;
            case XCB_KEY_RELEASE: {
                const auto& release = *reinterpret_cast<const xcb_key_release_event_t*>(e.get());
                x11::Event next = x11::next_event(c, std::chrono::steady_clock::now() + kRepeatPairWait);
                if (next && x11::event_type(*next) == XCB_KEY_PRESS) {
                    const auto& press = *reinterpret_cast<const xcb_key_press_event_t*>(next.get());
                    // Auto-repeat: the key never went up.
                    if (press.detail == release.detail && press.time == release.time) break;
                }
                on_release(release);
                pending = std::move(next);
                break;
            }
            case XCB_CLIENT_MESSAGE:
                if (stopping_) return;
                break;
            default: break;
        }
    }
}

void X11HotkeyRegistrar::on_press(const xcb_key_press_event_t& e) {
    std::shared_ptr<std::function<void(HotkeyState)>> handler;
    {
        std::lock_guard lock(mutex_);
        // Leaves only the modifiers that count. With lock bits 0x12, Control pressed while NumLock
        // is lit arrives as 0x14 and becomes 0x04, which matches a registration for Control alone.
        const uint16_t state = e.state & kModifierBits & uint16_t(~lock_masks_);
        for (auto& r : registrations_) {
            if (r.modifiers != state || std::find(r.keycodes.begin(), r.keycodes.end(), e.detail) == r.keycodes.end())
                continue;
            // A press while the combination is down is a repeat that came without its release.
            if (r.down) return;
            r.down = true;
            handler = r.handler;
            break;
        }
    }
    // Called without the lock, so a handler may register or unregister combinations itself. The
    // shared pointer keeps it alive if unregister_all removes its registration meanwhile.
    if (handler) (*handler)(HotkeyState::Pressed);
}

void X11HotkeyRegistrar::on_release(const xcb_key_release_event_t& e) {
    std::shared_ptr<std::function<void(HotkeyState)>> handler;
    {
        std::lock_guard lock(mutex_);
        // The modifiers may already be up when the key is released; the key alone identifies the grab.
        for (auto& r : registrations_) {
            // Only a combination reported as pressed can be released, so each Released follows a
            // Pressed of the same registration.
            if (!r.down || std::find(r.keycodes.begin(), r.keycodes.end(), e.detail) == r.keycodes.end()) continue;
            r.down = false;
            handler = r.handler;
            break;
        }
    }
    if (handler) (*handler)(HotkeyState::Released);
}

}  // namespace vornic::x11
