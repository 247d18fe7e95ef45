#pragma once

namespace vornic {

struct AppState;

// Creates the channel and starts the "clipboard-watcher" and "clipboard-ingest" threads, once per
// state. Never fails: every failure is logged and the program runs without clipboard recording.
void start_clipboard_monitor(AppState& state);

}  // namespace vornic
