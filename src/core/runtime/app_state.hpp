#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <vector>

#include "image/spare_memory.hpp"
#include "runtime/capture_slot.hpp"
#include "runtime/key_panel_turns.hpp"
#include "runtime/pin_list.hpp"
#include "runtime/paste_target.hpp"
#include "runtime/self_write_mark.hpp"
#include "runtime/services.hpp"
#include "runtime/shared_settings.hpp"
#include "runtime/shortcut_board.hpp"
#include "runtime/skipped_copy.hpp"
#include "settings/settings.hpp"

namespace vornic {

class HistoryStore;
class RecognitionWorker;
class RecognitionPause;

// The core's one shared state, created once at start-up and alive until the process ends.
struct AppState {
    AppState(Services services, std::shared_ptr<HistoryStore> history, std::filesystem::path settings_path,
             std::filesystem::path data_dir, Settings settings)
        : services(services),
          history(std::move(history)),
          settings_path(std::move(settings_path)),
          data_dir(std::move(data_dir)),
          settings(std::move(settings)) {}
    ~AppState() { stopping.request_stop(); }
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    Services services;

    std::shared_ptr<HistoryStore> history;
    const std::filesystem::path settings_path;
    const std::filesystem::path data_dir;

    // Readers copy what they need; only settings_update writes.
    SharedSettings settings;

    SelfWriteMark self_write;
    PasteTarget paste_target;

    // The one screenshot in progress.
    CaptureSlot capture_session;

    // The images pinned on the screen.
    PinList pins;

    // The memory of the last freed frame and of the last frame BMP the web engine let go of, for the
    // next screenshot of the same monitor. Shared: a frame or a body may be freed after the state.
    const std::shared_ptr<SpareBuffer<std::vector<uint8_t>>> spare_frame_pixels =
        std::make_shared<SpareBuffer<std::vector<uint8_t>>>();
    const std::shared_ptr<SpareBlock> spare_frame_bmp = std::make_shared<SpareBlock>();

    std::atomic<bool> paused{false};

    // Reads the words of image clips in the background (history/recognition_worker.hpp); none when
    // the program has no recogniser.
    std::shared_ptr<RecognitionWorker> recognition;
    // Holds the recognition back while a window opens (history/recognition_pause.hpp); none without a
    // recogniser.
    std::shared_ptr<RecognitionPause> recognition_pause;

    // What became of each global shortcut at its last registration.
    ShortcutBoard shortcut_board;

    // The last copy left out for its size, until the popup has told the user of it.
    SkippedCopyNotice skipped_copy;

    // How many openings of the overlay have shown its key panel (a file in the data folder).
    KeyPanelTurns key_panel_turns{data_dir / "key-panel-shown"};

    // Set by the first start of the clipboard threads; a second start is refused.
    std::atomic<bool> clipboard_monitor_started{false};
    // Set by the first start of the thread that removes expired clips.
    std::atomic<bool> clip_expiry_started{false};

    // Asked to stop when the state goes away: the threads that wait for work on its behalf (the
    // clipboard ingest loop) end instead of outliving it.
    std::stop_source stopping;
};

}  // namespace vornic
