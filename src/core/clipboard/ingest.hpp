#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard/clipboard_channel.hpp"

namespace vornic {

struct AppState;

inline constexpr int64_t kBurstQuietMs = 100;
inline constexpr int kReadAttempts = 3;
inline constexpr int64_t kReadRetryDelayMs = 50;
// How long the reads of one burst may go on: no further read or retry starts after this, so an owner
// that answers each request slowly (but each in time) cannot hold the ingest thread for long.
inline constexpr int64_t kBurstReadDeadlineMs = 5000;

// One burst of clipboard updates after coalescing.
struct ClipboardBurst {
    std::optional<std::string> source;
    bool is_private = false;
    uint64_t change = 0;                    // the newest event's: the content the burst's verdict belongs to
    std::vector<std::string> window_class;  // of the same owner as source
};

// Body of the "clipboard-ingest" thread: turns bursts of clipboard updates into clips until the
// source is closed.
void run_clipboard_ingest(ClipboardEventSource& source, AppState& state);

// Handles one coalesced burst: the settings and privacy checks, the reads, the self-write check, the
// record and the event.
void ingest_burst(AppState& state, const ClipboardBurst& burst);

// Whole-name comparison of an executable name against the ignored list, ASCII letters without case.
bool is_ignored_app(std::string_view source, const std::vector<std::string>& ignored);

}  // namespace vornic
