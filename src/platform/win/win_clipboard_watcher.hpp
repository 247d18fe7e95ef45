#pragma once

#include <windows.h>

#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "log/logger.hpp"
#include "ports/clipboard.hpp"
#include "ports/clock.hpp"

namespace vornic {

// The "clipboard-watcher" thread: a message-only window registered as a clipboard format listener.
// For each update it sends one event with the privacy markers and the owner's executable name.
class WinClipboardWatcher : public ClipboardWatcher {
public:
    WinClipboardWatcher(Logger& log, Sleeper& sleeper) : log_(log), sleeper_(sleeper) {}
    // Ends the thread's message loop and waits for it; the program itself keeps its watcher to the end.
    ~WinClipboardWatcher() override;

    // Returns once the listener is registered, or once setting it up failed (which is logged as
    // "clipboard watcher stopped: {}").
    OsStatus start(std::function<void(ClipboardEvent)> sink) override;

private:
    void run(std::function<void(ClipboardEvent)> sink, std::promise<void>& ready);

    Logger& log_;
    Sleeper& sleeper_;
    std::mutex mutex_;
    std::thread thread_;
    DWORD thread_id_ = 0;
};

// The two markers by which a program asks clipboard monitors not to record its content: any
// "ExcludeClipboardContentFromMonitorProcessing", or "CanIncludeInClipboardHistory" whose data starts
// with a 32-bit 0. A clipboard that stays busy while the second is read counts as not private.
bool clipboard_content_is_private(Sleeper& sleeper);

// The executable file name of the program that owns the clipboard ("notepad.exe"); none when there is
// no owner window or its process cannot be queried.
std::optional<std::string> clipboard_owner_image_name();

// The part of a full image path after its last backslash or slash.
std::string image_file_name(std::string_view full_path);

}  // namespace vornic
