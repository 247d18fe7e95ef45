// The Linux/X11 platform: every service of this folder, owned together. Kept apart from the services so that
// programs using only some of them (the X11 tests) link without the rest.
#include "platform.hpp"

#include "linux_clock.hpp"
#include "posix_threads.hpp"
#include "random_linux.hpp"
#include "x11_clipboard.hpp"
#include "x11_grabber.hpp"
#include "x11_hotkeys.hpp"
#include "x11_input.hpp"
#include "x11_screens.hpp"
#include "xdg_autostart.hpp"
#include "xdg_folders.hpp"
#include "xdg_launcher.hpp"

namespace vornic::x11 {
namespace {

// Each X11 service keeps its own connection to the server named by DISPLAY.
class X11Platform final : public Platform {
public:
    explicit X11Platform(Logger& log)
        : clipboard_reader_(make_x11_clipboard_reader(log)),
          clipboard_writer_(make_x11_clipboard_writer(log)),
          clipboard_watcher_(make_x11_clipboard_watcher(log)),
          hotkeys_(log),
          autostart_(folders_, own_executable()),
          launcher_(threads_) {}

    std::string_view os_name() const override { return "linux"; }
    Clock& clock() override { return clock_; }
    Sleeper& sleeper() override { return sleeper_; }
    ClipboardReader& clipboard_reader() override { return *clipboard_reader_; }
    ClipboardWriter& clipboard_writer() override { return *clipboard_writer_; }
    ClipboardWatcher& clipboard_watcher() override { return *clipboard_watcher_; }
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
    PosixThreads threads_;  // first: the launcher starts its reapers through it
    LinuxClock clock_;
    LinuxSleeper sleeper_;
    std::unique_ptr<ClipboardReader> clipboard_reader_;
    std::unique_ptr<ClipboardWriter> clipboard_writer_;
    std::unique_ptr<ClipboardWatcher> clipboard_watcher_;
    X11Input input_;
    X11HotkeyRegistrar hotkeys_;
    XdgFolders folders_;
    XdgAutostart autostart_;
    X11Screens screens_;
    X11ScreenGrabber grabber_;
    XdgLauncher launcher_;
    LinuxRandom random_;
};

}  // namespace
}  // namespace vornic::x11

namespace vornic {

std::unique_ptr<Platform> make_platform(Logger& log) { return std::make_unique<x11::X11Platform>(log); }

}  // namespace vornic
