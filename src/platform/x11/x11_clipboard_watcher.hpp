#pragma once

#include <mutex>
#include <string>
#include <thread>

#include "app/logger.hpp"
#include "clipboard_privacy.hpp"
#include "platform/clipboard.hpp"
#include "xcb_handles.hpp"

namespace vornic::x11 {

struct WatcherOptions {
    std::string display;  // empty: the one DISPLAY names
    PrivacyReadOptions privacy;
};

// Reports every change of the CLIPBOARD owner (XFixes) from the "clipboard-watcher" thread, which
// keeps a connection of its own. Destroying the watcher stops and joins the thread.
class X11ClipboardWatcher : public ClipboardWatcher {
public:
    explicit X11ClipboardWatcher(Logger& log, WatcherOptions options = {});
    ~X11ClipboardWatcher() override;

    OsStatus start(std::function<void(ClipboardEvent)> sink) override;

private:
    void run(const std::function<void(ClipboardEvent)>& sink);
    // Sets up and watches until stopped; the reason when it cannot go on.
    std::string watch(const std::function<void(ClipboardEvent)>& sink);

    Logger& log_;
    WatcherOptions options_;
    WakeSignal stop_;
    std::mutex mutex_;
    std::thread thread_;
};

}  // namespace vornic::x11
