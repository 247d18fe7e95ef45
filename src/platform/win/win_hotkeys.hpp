#pragma once

#include <windows.h>

#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "ports/hotkeys.hpp"
#include "shortcuts/accelerator.hpp"

namespace vornic {

// What RegisterHotKey is given for an accelerator: its modifier bits with MOD_NOREPEAT, so that a held
// chord reports one press, and the key's virtual-key code.
struct WinHotkey {
    UINT modifiers = 0;
    UINT virtual_key = 0;
    friend bool operator==(const WinHotkey&, const WinHotkey&) = default;
};
WinHotkey win_hotkey(const Accelerator& accelerator);

// System-wide hotkeys (RegisterHotKey) owned by a "hotkeys" thread with a message-only window, which
// receives WM_HOTKEY. Calls from other threads are carried out on that thread. A press is reported on
// WM_HOTKEY; the release when the chord's key is seen up again (the system reports no release).
class WinHotkeys : public HotkeyRegistrar {
public:
    WinHotkeys() = default;
    ~WinHotkeys() override;
    OsStatus unregister_all() override;
    OsStatus register_hotkey(const std::string& accelerator, std::function<void(HotkeyState)> handler) override;

private:
    struct Entry {
        UINT virtual_key = 0;
        std::function<void(HotkeyState)> handler;
        bool held = false;
    };

    OsStatus run_on_thread(const std::function<OsStatus()>& fn);
    void run(std::promise<void>& ready);
    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void on_hotkey(int id);
    void on_timer(int id);

    std::mutex start_mutex_;
    std::thread thread_;
    HWND window_ = nullptr;
    std::string start_error_;
    // Touched on the hotkey thread only.
    std::map<int, Entry> entries_;
    int next_id_ = 1;
};

}  // namespace vornic
