#pragma once

#include <memory>
#include <string_view>

#include "log/logger.hpp"
#include "ports/autostart.hpp"
#include "ports/clipboard.hpp"
#include "ports/clock.hpp"
#include "ports/folders.hpp"
#include "ports/hotkeys.hpp"
#include "ports/input.hpp"
#include "ports/pins.hpp"
#include "ports/random.hpp"
#include "ports/screens.hpp"
#include "ports/shell.hpp"
#include "ports/text_recognizer.hpp"
#include "ports/threads.hpp"

namespace vornic {

class Executor;  // executor/executor.hpp: the pools stand on the logger, so they are known here by name only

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
    Threads& threads;
    Logger& log;
    Executor& executor;
    // "windows" or "linux": the platform the program was built for, as app_info reports it.
    std::string_view os_name;
    // The pins' windows; none where the shell shows no pins.
    PinBoard* pins = nullptr;
    // Reads the words and codes of image clips; none: images are not read. Shared with the thread
    // that uses it, which may finish its image after the rest is gone.
    std::shared_ptr<TextRecognizer> recognizer = nullptr;
};

}  // namespace vornic
