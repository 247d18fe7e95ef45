/*
 * Runs hotkeys on one thread that owns a message-only window, since the system ties a registered
 * hotkey to the thread that registered it. The first registration or removal starts the thread;
 * calls are then sent to the window as functions and block until they have run there. A WM_HOTKEY
 * marks its entry held and starts a timer under the same id, and the timer reports the release
 * once the key is up. Handlers run on this thread, so a slow one delays other hotkeys and waiting
 * callers.
 */
#include "win_hotkeys.hpp"

#include "win_text.hpp"
#include "win_threads.hpp"

namespace vornic {

namespace {

constexpr wchar_t kClassName[] = L"VornicHotkeys";
// Carries a function to run on the hotkey thread (LPARAM: the std::function, result in WPARAM's target).
constexpr UINT kRunMessage = WM_APP + 1;
// How often a held chord's key is checked for its release.
constexpr UINT kReleasePollMs = 15;

// Lives on the caller's stack, which holds because SendMessageW returns only after the window
// procedure has filled in the result.
struct RunRequest {
    const std::function<OsStatus()>* fn;
    OsStatus result;
};

}  // namespace

WinHotkey win_hotkey(const Accelerator& accelerator) {
    return WinHotkey{windows_hotkey_modifiers(accelerator.modifiers) | MOD_NOREPEAT,
                     key_info(accelerator.key).windows_vk};
}

WinHotkeys::~WinHotkeys() {
    // Nothing else calls in while the registrar goes away.
    if (!thread_.joinable()) return;
    // Without a window the thread has already left its loop function, so joining is all that
    // remains.
    if (window_) {
        (void)unregister_all();
        PostMessageW(window_, WM_CLOSE, 0, 0);
    }
    thread_.join();
}

OsStatus WinHotkeys::unregister_all() {
    return run_on_thread([this]() -> OsStatus {
        std::string failure;
        // A failure does not stop the loop: the first error text is kept and the entries are
        // cleared regardless. A chord still held at that moment gets no Released call.
        for (auto& [id, entry] : entries_) {
            KillTimer(window_, UINT_PTR(id));
            if (!UnregisterHotKey(window_, id) && failure.empty()) failure = last_error_text();
        }
        entries_.clear();
        if (!failure.empty()) return os_error(failure);
        return {};
    });
}

OsStatus WinHotkeys::register_hotkey(const std::string& accelerator, std::function<void(HotkeyState)> handler) {
    const auto parsed = parse_accelerator(accelerator);
    if (!parsed) return os_error(parsed.error());
    const WinHotkey hotkey = win_hotkey(*parsed);
    return run_on_thread([&]() -> OsStatus {
        const int id = next_id_;
        if (!RegisterHotKey(window_, id, hotkey.modifiers, hotkey.virtual_key)) return os_error(last_error_text());
        // Ids count up and are not reused after a removal, so a WM_HOTKEY or WM_TIMER still queued
        // for an old id finds no entry.
        ++next_id_;
        entries_[id] = Entry{hotkey.virtual_key, std::move(handler), false};
        return {};
    });
}

OsStatus WinHotkeys::run_on_thread(const std::function<OsStatus()>& fn) {
    {
        std::lock_guard lock(start_mutex_);
        // A thread that could not be started is tried again on the next call; one whose window
        // failed stays joinable, so later calls return the stored start_error_.
        if (!thread_.joinable()) {
            std::promise<void> ready;
            auto started = ready.get_future();
            try {
                thread_ = std::thread([this, &ready] { run(ready); });
            } catch (const std::system_error& e) {
                return os_error("could not start the hotkey thread: " + e.code().message());
            }
            started.wait();
        }
        if (!window_) return os_error(start_error_);
    }
    RunRequest request{&fn, {}};
    SendMessageW(window_, kRunMessage, 0, reinterpret_cast<LPARAM>(&request));
    return request.result;
}

void WinHotkeys::run(std::promise<void>& ready) {
    set_current_thread_name("hotkeys");
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = module;
    window_class.lpszClassName = kClassName;
    RegisterClassW(&window_class);
    HWND window =
        CreateWindowExW(0, kClassName, L"Vornic hotkeys", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
    if (!window) {
        start_error_ = "could not create the hotkey window: " + last_error_text();
        ready.set_value();
        return;
    }
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    window_ = window;
    ready.set_value();

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

LRESULT CALLBACK WinHotkeys::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<WinHotkeys*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
        case kRunMessage: {
            auto* request = reinterpret_cast<RunRequest*>(lparam);
            request->result = (*request->fn)();
            return 0;
        }
        case WM_HOTKEY: self->on_hotkey(int(wparam)); return 0;
        case WM_TIMER: self->on_timer(int(wparam)); return 0;
        // DestroyWindow works only on the window's own thread, which is why the destructor posts
        // WM_CLOSE; WM_DESTROY then ends the message loop.
        case WM_CLOSE: DestroyWindow(window); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcW(window, message, wparam, lparam);
    }
}

void WinHotkeys::on_hotkey(int id) {
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.held) return;
    // Marked and timed before the handler runs, because the handler may erase this entry and leave
    // the iterator dangling.
    it->second.held = true;
    SetTimer(window_, UINT_PTR(id), kReleasePollMs, nullptr);
    // A copy: the handler may register or unregister hotkeys itself.
    auto handler = it->second.handler;
    handler(HotkeyState::Pressed);
}

void WinHotkeys::on_timer(int id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) {
        KillTimer(window_, UINT_PTR(id));
        return;
    }
    // The high bit means the key is down now. Only the chord's main key is polled, so letting go
    // of the modifiers alone is no release.
    if (GetAsyncKeyState(int(it->second.virtual_key)) & 0x8000) return;
    KillTimer(window_, UINT_PTR(id));
    it->second.held = false;
    auto handler = it->second.handler;
    handler(HotkeyState::Released);
}

}  // namespace vornic
