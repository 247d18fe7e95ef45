#pragma once

#include "app/logger.hpp"
#include "exec/executor.hpp"
#include "platform/autostart.hpp"
#include "platform/clipboard.hpp"
#include "platform/clock.hpp"
#include "platform/folders.hpp"
#include "platform/hotkeys.hpp"
#include "platform/input.hpp"
#include "platform/screens.hpp"
#include "platform/shell.hpp"

namespace vornic {

// The outside world as the core sees it. Every member is owned elsewhere (main wires the real ones,
// tests the recording fakes) and outlives the AppState that refers to it.
struct Services {
    Clock& clock;
    Sleeper& sleeper;
    Shell& shell;
    ClipboardReader& clipboard_reader;
    ClipboardWriter& clipboard_writer;
    ClipboardWatcher& clipboard_watcher;
    Input& input;
    HotkeyRegistrar& hotkeys;
    Autostart& autostart;
    Screens& screens;
    ScreenGrabber& grabber;
    Folders& folders;
    Launcher& launcher;
    Random& random;
    Logger& log;
    Executor& executor;
};

}  // namespace vornic
