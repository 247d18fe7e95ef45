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
#include "ports/random.hpp"
#include "ports/screens.hpp"
#include "ports/threads.hpp"
#include "runtime/services.hpp"

namespace vornic {

// Every operating-system service of one platform, owned together for the life of the process.
// The shell is not among them: it comes from the application shell.
class Platform {
public:
    virtual ~Platform() = default;
    // "windows" or "linux".
    virtual std::string_view os_name() const = 0;
    virtual Clock& clock() = 0;
    virtual Sleeper& sleeper() = 0;
    virtual ClipboardReader& clipboard_reader() = 0;
    virtual ClipboardWriter& clipboard_writer() = 0;
    virtual ClipboardWatcher& clipboard_watcher() = 0;
    virtual Input& input() = 0;
    virtual HotkeyRegistrar& hotkeys() = 0;
    virtual Autostart& autostart() = 0;
    virtual Screens& screens() = 0;
    virtual ScreenGrabber& grabber() = 0;
    virtual Folders& folders() = 0;
    virtual Launcher& launcher() = 0;
    virtual Random& random() = 0;
    virtual Threads& threads() = 0;
};

// The one place that names the concrete platform: each platform folder defines it. The logger is
// used by services that report failures of their own threads.
std::unique_ptr<Platform> make_platform(Logger& log);

// The services the core sees: the platform's, with the shell, the logger and the executor beside them,
// and the threads the core starts (the platform's, or ones that hand short work to the executor).
inline Services platform_services(Platform& p, Shell& shell, Logger& log, Executor& executor, Threads& threads) {
    return Services{p.clock(),
                    p.sleeper(),
                    shell,
                    p.clipboard_reader(),
                    p.clipboard_writer(),
                    p.clipboard_watcher(),
                    p.input(),
                    p.hotkeys(),
                    p.autostart(),
                    p.screens(),
                    p.grabber(),
                    p.folders(),
                    p.launcher(),
                    p.random(),
                    threads,
                    log,
                    executor,
                    p.os_name()};
}

}  // namespace vornic
