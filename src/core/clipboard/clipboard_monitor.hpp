#pragma once

#include <memory>
#include <mutex>

namespace vornic {

struct AppState;
class ClipboardChannel;

// The sending end of the clipboard event channel; filled once, at start-up, and never emptied.
struct ClipboardSenderSlot {
    std::mutex mutex;
    std::shared_ptr<ClipboardChannel> sender;
};

// Creates the channel and starts the "clipboard-watcher" and "clipboard-ingest" threads. Never fails:
// every failure is logged and the program runs without clipboard recording.
void start_clipboard_monitor(AppState& state);

}  // namespace vornic
