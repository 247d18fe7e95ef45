#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "clipboard_privacy.hpp"
#include "log/logger.hpp"
#include "ports/clipboard.hpp"
#include "xcb_support.hpp"

namespace vornic::x11 {

struct WatcherOptions {
    std::string display;  // empty: the one DISPLAY names
    PrivacyReadOptions privacy;
    std::chrono::milliseconds ready_timeout{2000};
};

// Reports every change of the CLIPBOARD owner (XFixes) from the "clipboard-watcher" thread, which
// keeps a connection of its own. start returns once the thread listens (so no change after it is
// missed) or its set-up failed, waiting two seconds at most. Destroying the watcher stops and joins
// the thread.
class X11ClipboardWatcher : public ClipboardWatcher {
public:
    explicit X11ClipboardWatcher(Logger& log, WatcherOptions options = {});
    ~X11ClipboardWatcher() override;

    OsStatus start(std::function<void(ClipboardEvent)> sink) override;

private:
    // Sets up, says so, and watches until stopped; the reason when it cannot go on.
    std::string watch(const std::function<void(ClipboardEvent)>& sink, const std::function<void()>& ready);

    Logger& log_;
    WatcherOptions options_;
    WakeSignal stop_;
    std::mutex mutex_;
    std::thread thread_;
};

}  // namespace vornic::x11
