#pragma once

#include <memory>

#include "executor/executor.hpp"
#include "fakes/fake_clipboard.hpp"
#include "fakes/fake_clock.hpp"
#include "fakes/fake_platform.hpp"
#include "fakes/fake_shell.hpp"
#include "fakes/journal.hpp"
#include "fakes/temp_dir.hpp"
#include "fakes/test_log.hpp"
#include "history/history_store.hpp"
#include "runtime/app_state.hpp"

namespace vornic::testing {

// Every seam as a recording fake, plus an executor and a temporary folder tree. The fakes share one
// journal, so a test can assert the order of effects across seams.
struct FakeWorld {
    FakeWorld() {
        for (Journal** j :
             {&sleeper.journal, &shell.journal, &clipboard.journal, &watcher.journal, &input.journal, &hotkeys.journal,
              &autostart.journal, &grabber.journal, &launcher.journal, &threads.journal})
            *j = &journal;
    }
    FakeWorld(const FakeWorld&) = delete;
    FakeWorld& operator=(const FakeWorld&) = delete;

    Journal journal;
    TempDir dir;
    FakeClock clock;
    FakeSleeper sleeper{clock};
    FakeShell shell;
    FakeClipboard clipboard;
    FakeClipboardWatcher watcher;
    FakeInput input;
    FakeHotkeys hotkeys;
    FakeAutostart autostart;
    FakeScreens screens;
    FakeGrabber grabber;
    FakeFolders folders{dir.path()};
    FakeLauncher launcher;
    FakeRandom random;
    FakeThreads threads;
    TestLog log{spdlog::level::debug};  // module tests see the debug lines too
    Executor executor{log.logger, 2, 2};

    Services services() {
        return Services{clock,   sleeper, shell,   clipboard, clipboard, watcher, input,      hotkeys,  autostart,
                        screens, grabber, folders, launcher,  random,    threads, log.logger, executor, "linux"};
    }

    // An AppState over the fakes with no history store; modules that need one open it themselves.
    std::unique_ptr<AppState> make_state(Settings settings = {}, std::shared_ptr<HistoryStore> history = nullptr) {
        return std::make_unique<AppState>(services(), std::move(history),
                                          dir / "roaming/com.vornic-app.desktop/settings.json",
                                          dir / "local/com.vornic-app.desktop", std::move(settings));
    }
    // The same over a real history store in "data"; none when the store cannot be opened.
    std::unique_ptr<AppState> make_state_with_history(Settings settings = {}) {
        auto store = open_history_store(dir / "data");
        if (!store) return nullptr;
        return make_state(std::move(settings), std::move(*store));
    }
};

}  // namespace vornic::testing
