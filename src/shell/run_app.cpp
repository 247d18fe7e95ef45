#include "run_app.hpp"

#include <QApplication>
#include <QWebEngineProfile>

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "app/app_paths.hpp"
#include "app/app_state.hpp"
#include "startup/setup_app.hpp"
#include "app_icon.hpp"
#include "app_logger.hpp"
#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "exec/executor.hpp"
#include "exec/pooled_threads.hpp"
#include "engine_flags.hpp"
#include "exit_checks.hpp"
#include "platform.hpp"
#include "process_privileges.hpp"
#include "qt_shell.hpp"
#include "resource_scheme.hpp"
#include "schemes.hpp"
#include "single_instance.hpp"
#include "web_profile.hpp"
#include "wins/windows.hpp"

namespace vornic {
namespace {

void open_log_file(AppLogger& app_log, Platform& platform) {
    Logger& log = app_log.logger();
    auto folder = platform.folders().log_dir();
    if (!folder) {
        log.warn(log_target::app, "could not find the log folder: {}", folder.error());
        return;
    }
    if (auto opened = app_log.open_file(*folder); !opened)
        log.warn(log_target::app, "could not open the log file: {}", opened.error());
}

// Ends the process without running anything of the core: no destructors of the state, the pools or
// the clipboard threads, which may be blocked in the system. Every change was saved when it was made.
[[noreturn]] void end_process(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    run_exit_checks();
    std::_Exit(code);
}

}  // namespace

int run_app(int argc, char** argv) {
    AppLogger app_log;
    Logger& log = app_log.logger();
    auto platform = make_platform(log);
    open_log_file(app_log, *platform);

    // The web engine's sandbox cannot start as root (containers, CI); everywhere else it stays on.
    if (running_as_root()) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    set_engine_flags();
    register_schemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    // Before anything is shown: a second copy hands over to the running one and ends at once.
    SingleInstance guard(SingleInstance::server_name());
    if (auto role = guard.claim(); !role)
        log.warn(log_target::app, "single-instance guard unavailable: {}", role.error());
    else if (*role == SingleInstance::Role::Second)
        end_process(0);

    QApplication::setApplicationName(QString::fromUtf8(kProductName.data(), qsizetype(kProductName.size())));
    QApplication::setApplicationVersion(QString::fromUtf8(kAppVersion.data(), qsizetype(kAppVersion.size())));
    QApplication::setDesktopFileName(QString::fromUtf8(kAppIdentifier.data(), qsizetype(kAppIdentifier.size())));
    // Closing the last window is no reason to end: the program lives in the tray until its quit item.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(app_icon());

    QWebEngineProfile* profile = make_web_profile(&app);
    QtShell shell(profile, log);
    Threads& threads = platform->threads();
    Executor executor(log, 2, 4, [&threads](const std::string& name) { threads.name_current(name); });

    PooledThreads pooled(threads, executor);
    Services services = platform_services(*platform, shell, log, executor, pooled);

    auto state = setup_app(services);
    if (!state) {
        const std::string message = fmt::format("error while building Vornic: {}", state.error().message());
        log.error(log_target::app, "{}", message);
        std::fprintf(stderr, "%s\n", message.c_str());
        shell.shut_down();
        end_process(1);
    }
    AppState& app_state = **state;

    Dispatcher dispatcher(executor);
    register_all_commands(dispatcher, app_state);
    shell.set_dispatcher(&dispatcher);
    shell.prepare_windows();
    profile->installUrlSchemeHandler(kResourceScheme, new ResourceSchemeHandler(app_state, shell.ui(), profile));

    // A second copy was started: show the settings; a failure to do so is of no use to anyone.
    QObject::connect(&guard, &SingleInstance::another_started, &app,
                     [&app_state] { (void)open_settings_window(app_state); });

    const int code = QApplication::exec();
    shell.shut_down();
    end_process(code);
}

}  // namespace vornic
