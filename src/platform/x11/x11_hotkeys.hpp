#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "log/logger.hpp"
#include "ports/hotkeys.hpp"
#include "xcb_support.hpp"

namespace vornic::x11 {

// Global key combinations as passive key grabs on the root window, one grab per keycode and per state of
// the lock modifiers (CapsLock, NumLock, ScrollLock), so that a lit lock key does not disable a shortcut.
// Events arrive on the "hotkeys" thread over a connection of its own; a held combination reports one
// press and one release.
class X11HotkeyRegistrar : public HotkeyRegistrar {
public:
    // The text when another client already grabbed a combination.
    static constexpr std::string_view kUnavailable =
        "the key combination is unavailable: another program has grabbed it";

    // An empty display name means the DISPLAY variable. The logger hears when the listener stops.
    explicit X11HotkeyRegistrar(Logger& log, std::string display = {});
    ~X11HotkeyRegistrar() override;

    OsStatus unregister_all() override;
    OsStatus register_hotkey(const std::string& accelerator, std::function<void(HotkeyState)> handler) override;

private:
    struct Grab {
        xcb_keycode_t keycode;
        uint16_t modifiers;
    };
    struct Registration {
        std::vector<xcb_keycode_t> keycodes;
        uint16_t modifiers = 0;
        std::vector<Grab> grabs;
        std::shared_ptr<std::function<void(HotkeyState)>> handler;
        bool down = false;
    };

    // Opens the connection and starts the listener on first use; called under mutex_.
    OsResult<x11::Connection*> connection();
    void listen(xcb_connection_t* c);
    void on_press(const xcb_key_press_event_t& e);
    void on_release(const xcb_key_release_event_t& e);

    Logger& log_;
    std::string display_;
    std::mutex mutex_;
    std::unique_ptr<x11::Connection> conn_;
    std::thread listener_;
    std::atomic<bool> stopping_ = false;
    std::vector<Registration> registrations_;
    uint16_t lock_masks_ = 0;  // the modifier bits of the lock keys, ignored when matching a press
};

}  // namespace vornic::x11
