/*
 * Watches the clipboard from a dedicated thread that owns a message-only window registered as a
 * clipboard format listener. Each update message is turned into an event with the change number, a
 * privacy verdict and the owner's program name, then passed to the sink on that same thread, so a
 * slow sink holds up later updates. Starting waits until the thread has finished or abandoned its
 * setup; destruction posts a quit message and joins.
 */
#include "win_clipboard_watcher.hpp"

#include <cstring>

#include "log/log_targets.hpp"
#include "win_clipboard_access.hpp"
#include "win_text.hpp"
#include "win_threads.hpp"

namespace vornic {

namespace {

constexpr wchar_t kClassName[] = L"VornicClipboardListener";
constexpr wchar_t kWindowName[] = L"Vornic clipboard listener";

// Lives on the stack of run, with the window's user data pointing at it, so the window must be
// destroyed before run returns.
struct Listener {
    std::function<void(ClipboardEvent)> sink;
    Sleeper* sleeper = nullptr;
};

LRESULT CALLBACK listener_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_CLIPBOARDUPDATE) return DefWindowProcW(window, message, wparam, lparam);
    auto* listener = reinterpret_cast<Listener*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The window procedure already runs while the window is being created, before the user data is
    // set, so the pointer can be null.
    if (!listener || !listener->sink) return 0;
    ClipboardEvent event;
    // Taken before the markers are judged: a change while they are judged makes the later read's
    // sequence number differ, and that read is not recorded under this verdict.
    event.change = GetClipboardSequenceNumber();
    event.is_private = clipboard_content_is_private(*listener->sleeper);
    event.source = clipboard_owner_image_name();
    listener->sink(std::move(event));
    return 0;
}

// True only when a value was read and it is zero; if the clipboard stays busy or the data cannot
// be had, the content counts as not private.
bool can_include_says_no(Sleeper& sleeper, UINT format) {
    OpenClipboardScope clipboard(sleeper, kPrivacyOpenPolicy);
    if (!clipboard.is_open()) return false;
    HANDLE data = GetClipboardData(format);
    if (!data || data == INVALID_HANDLE_VALUE) return false;
    LockedGlobal block(data);
    // A block too short for the value is unreadable, not a zero.
    if (!block.is_locked() || block.bytes().size() < sizeof(uint32_t)) return false;
    uint32_t value = 0;
    std::memcpy(&value, block.bytes().data(), sizeof value);
    return value == 0;
}

}  // namespace

// The first marker decides by its mere presence, without opening the clipboard. The second has to
// be read: 0 means private, 1 does not.
bool clipboard_content_is_private(Sleeper& sleeper) {
    const UINT exclude = RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing");
    if (exclude != 0 && IsClipboardFormatAvailable(exclude)) return true;
    const UINT can_include = RegisterClipboardFormatW(L"CanIncludeInClipboardHistory");
    if (can_include == 0 || !IsClipboardFormatAvailable(can_include)) return false;
    return can_include_says_no(sleeper, can_include);
}

// Both separators count: "C:\Tools\app.exe" gives "app.exe", and a name without a separator is
// returned whole.
std::string image_file_name(std::string_view full_path) {
    const size_t slash = full_path.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? full_path : full_path.substr(slash + 1));
}

// Gives nullopt when the clipboard has no owner window or when its process cannot be opened or
// queried.
std::optional<std::string> clipboard_owner_image_name() {
    HWND owner = GetClipboardOwner();
    if (!owner) return std::nullopt;
    DWORD pid = 0;
    GetWindowThreadProcessId(owner, &pid);
    if (pid == 0) return std::nullopt;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process || process == INVALID_HANDLE_VALUE) return std::nullopt;
    wchar_t buffer[520];
    DWORD size = 520;
    // On input the size is the buffer's capacity in characters; on success it becomes the path's
    // length without the NUL.
    const BOOL ok = QueryFullProcessImageNameW(process, 0, buffer, &size);
    CloseHandle(process);
    if (!ok) return std::nullopt;
    return image_file_name(from_wide(std::wstring_view(buffer, size)));
}

WinClipboardWatcher::~WinClipboardWatcher() {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    // Makes GetMessageW return 0, which ends the loop in run. A thread whose setup failed never
    // stores its id and returns by itself, so joining is enough.
    if (thread_id_ != 0) PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
}

OsStatus WinClipboardWatcher::start(std::function<void(ClipboardEvent)> sink) {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) return os_error("the clipboard watcher is already running");
    std::promise<void> ready;
    auto set_up = ready.get_future();
    try {
        thread_ = std::thread([this, sink = std::move(sink), &ready]() mutable { run(std::move(sink), ready); });
    } catch (const std::system_error& e) {
        return os_error(e.code().message());
    }
    // The thread uses the promise by reference, so this frame has to stay until it is fulfilled.
    set_up.wait();
    return {};
}

void WinClipboardWatcher::run(std::function<void(ClipboardEvent)> sink, std::promise<void>& ready) {
    set_current_thread_name("clipboard-watcher");
    Listener listener{std::move(sink), &sleeper_};
    // Ends a failed setup: logs the last system error and releases the waiting start. Each path
    // through run fulfils the promise once, here or after a successful setup.
    auto stop = [&] {
        log_.error(log_target::platform_win, "clipboard watcher stopped: {}", last_error_text());
        ready.set_value();
    };

    HINSTANCE module = GetModuleHandleW(nullptr);
    if (!module) return stop();
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = listener_proc;
    window_class.hInstance = module;
    window_class.lpszClassName = kClassName;
    RegisterClassW(&window_class);  // a failure shows up when the window is created
    HWND window = CreateWindowExW(0, kClassName, kWindowName, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
    if (!window) return stop();
    // Set before the listener is registered, so the first update already finds its sink.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&listener));
    if (!AddClipboardFormatListener(window)) {
        // Runs before DestroyWindow, which could overwrite the last error that is logged.
        stop();
        DestroyWindow(window);
        return;
    }
    thread_id_ = GetCurrentThreadId();
    // The queue exists (the window made it), so a quit posted from now on is seen.
    ready.set_value();

    MSG message;
    // GetMessageW returns 0 for a quit and -1 for an error, and both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    RemoveClipboardFormatListener(window);
    // Done here because a window can be destroyed only by the thread that created it.
    DestroyWindow(window);
}

}  // namespace vornic
