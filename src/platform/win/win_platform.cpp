/*
 * Builds the Windows set of platform services as one object and hands it out as a Platform. The
 * service accessors lend references to members, so what callers hold is valid only as long as the
 * platform object. The clipboard members share one sleeper, and the hotkey thread starts only with
 * the first call that needs it.
 */
#include "platform.hpp"
#include "random_win.hpp"
#include "win_autostart.hpp"
#include "win_clipboard_reader.hpp"
#include "win_clipboard_watcher.hpp"
#include "win_clipboard_writer.hpp"
#include "win_clock.hpp"
#include "win_folders.hpp"
#include "win_hotkeys.hpp"
#include "win_input.hpp"
#include "win_screens.hpp"
#include "win_threads.hpp"

namespace vornic {

namespace {

class WinPlatform : public Platform {
public:
    explicit WinPlatform(Logger& log)
        : clipboard_reader_(sleeper_), clipboard_writer_(sleeper_), clipboard_watcher_(log, sleeper_) {}

    std::string_view os_name() const override { return "windows"; }
    Clock& clock() override { return clock_; }
    Sleeper& sleeper() override { return sleeper_; }
    ClipboardReader& clipboard_reader() override { return clipboard_reader_; }
    ClipboardWriter& clipboard_writer() override { return clipboard_writer_; }
    ClipboardWatcher& clipboard_watcher() override { return clipboard_watcher_; }
    Input& input() override { return input_; }
    HotkeyRegistrar& hotkeys() override { return hotkeys_; }
    Autostart& autostart() override { return autostart_; }
    Screens& screens() override { return screens_; }
    ScreenGrabber& grabber() override { return grabber_; }
    Folders& folders() override { return folders_; }
    Launcher& launcher() override { return launcher_; }
    Random& random() override { return random_; }
    Threads& threads() override { return threads_; }

private:
    WinClock clock_;
    // Declared before the clipboard members, which are given a reference to it: members are built
    // in this order and destroyed in reverse, so the sleeper outlives them.
    WinSleeper sleeper_;
    WinClipboardReader clipboard_reader_;
    WinClipboardWriter clipboard_writer_;
    WinClipboardWatcher clipboard_watcher_;
    WinInput input_;
    WinHotkeys hotkeys_;
    WinAutostart autostart_;
    WinScreens screens_;
    WinScreenGrabber grabber_;
    WinFolders folders_;
    WinLauncher launcher_;
    WinRandom random_;
    WinThreads threads_;
};

}  // namespace

// The watcher keeps a reference to log, so the logger must outlive the returned platform.
std::unique_ptr<Platform> make_platform(Logger& log) { return std::make_unique<WinPlatform>(log); }

}  // namespace vornic
