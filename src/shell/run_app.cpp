#include "run_app.hpp"

#include <QApplication>
#include <QLoggingCategory>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "app/setup_app.hpp"
#include "app/storage_fault.hpp"
#include "app_icon.hpp"
#include "app_logger.hpp"
#include "capture/frame_memory.hpp"
#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "commands/folder_pick_command.hpp"
#include "engine_flags.hpp"
#include "engine_graphics.hpp"
#include "executor/executor.hpp"
#include "executor/pooled_threads.hpp"
#include "exit_checks.hpp"
#include "folder_dialog.hpp"
#include "history/history_store.hpp"
#include "instance_place.hpp"
#include "large_blocks.hpp"
#include "make_text_recognizer.hpp"
#include "platform.hpp"
#include "process_privileges.hpp"
#include "pins/pin_clip.hpp"
#include "qt_pin_board.hpp"
#include "qt_shell.hpp"
#include "quit_signals.hpp"
#include "resource_scheme.hpp"
#include "runtime/app_paths.hpp"
#include "runtime/app_state.hpp"
#include "schemes.hpp"
#include "single_instance.hpp"
#include "storage_fault_dialog.hpp"
#include "text/utf8_path.hpp"
#include "web_profile.hpp"
#include "windows/settings_window.hpp"
#include "windows/window_labels.hpp"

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

// Shows why the start failed; true when a damaged database was moved aside and the start can be tried
// again.
bool answer_start_failure(const AppError& error, Services& services) {
    Logger& log = services.log;
    auto data_dir = resolve_data_dir(services.folders);
    const StorageFault fault = classify_storage_fault(error, data_dir ? *data_dir : std::filesystem::path());
    const auto plan = move_aside_plan(fault.database, services.clock.local_now());
    const StorageFaultMessage message = storage_fault_message(fault, plan.back().second);
    std::string one_line = message.text;
    std::replace(one_line.begin(), one_line.end(), '\n', ' ');
    log.info(log_target::app, "told the user: {}: {}", message.title, one_line);
    if (!ask_about_start_failure(message)) return false;
    if (auto moved = move_database_aside(plan); !moved) {
        log.error(log_target::app, "could not move the history database aside: {}", moved.error().message());
        (void)ask_about_start_failure(storage_fault_message(classify_storage_fault(moved.error(), fault.data_dir), {}));
        return false;
    }
    log.warn(log_target::app, "moved the damaged history database to {}; starting with a new one",
             path_to_valid_utf8(plan.back().second));
    return true;
}

}  // namespace

int run_app(int argc, char** argv) {
    ignore_file_size_signal();
    AppLogger app_log;
    Logger& log = app_log.logger();
    auto platform = make_platform(log);
    open_log_file(app_log, *platform);

    // The web engine's sandbox cannot start as root (containers, CI); everywhere else it stays on.
    if (running_as_root()) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    set_engine_flags();
    drop_zygotes_without_sandbox();
    const bool software = set_engine_graphics();
    return_large_blocks_to_system();
    register_schemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The web engine's start-up chatter (some 25 lines of its context's settings) is of no use to the
    // user; its warnings and every other category's are kept. QT_LOGGING_RULES still overrides this.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.debug=false\nqt.webenginecontext.info=false"));
    QApplication app(argc, argv);
    log.info(log_target::app, "the pages are drawn {}",
             software ? "in software (no graphics device, or VORNIC_GRAPHICS=software)" : "on the graphics device");
    // A logout, `kill` or Ctrl+C ends the program the way its quit item does.
    QuitSignals quit_signals([&log](std::string_view signal) {
        log.info(log_target::app, "received {}, quitting", signal);
        QApplication::exit(0);
    });

    // Before anything is shown: a second copy hands over to the running one and ends at once. A place
    // that another user could have laid out for this user's copies is no place to meet: the start is
    // refused, and the user is told why.
    auto place = instance_place();
    if (!place) {
        const std::string message = fmt::format("Vornic cannot start safely: {}", place.error());
        log.error(log_target::app, "{}", message);
        std::fprintf(stderr, "%s\n", message.c_str());
        end_process(1);
    }
    SingleInstance guard(std::move(*place), log);
    if (auto role = guard.claim(); !role) {
        log.warn(log_target::app, "single-instance guard unavailable: {}", role.error());
    } else if (*role == SingleInstance::Role::Second) {
        const char* message = "Vornic is already running for this user; it was asked to open its settings";
        log.info(log_target::app, "{}", message);
        std::fprintf(stderr, "%s\n", message);
        end_process(0);
    }

    QApplication::setApplicationName(QString::fromUtf8(kProductName.data(), qsizetype(kProductName.size())));
    QApplication::setApplicationVersion(QString::fromUtf8(kAppVersion.data(), qsizetype(kAppVersion.size())));
    QApplication::setDesktopFileName(QString::fromUtf8(kAppIdentifier.data(), qsizetype(kAppIdentifier.size())));
    // Closing the last window is no reason to end: the program lives in the tray until its quit item.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(app_icon());

    QWebEngineProfile* profile = make_web_profile(&app);
    QtShell shell(profile, log, platform->launcher());
    Threads& threads = platform->threads();
    Executor executor(log, 2, 4, [&threads](const std::string& name) { threads.name_current(name); });

    PooledThreads pooled(threads, executor);
    Services services = platform_services(*platform, shell, log, executor, pooled);
    QtPinBoard pin_board(shell.ui());
    services.pins = &pin_board;
    services.recognizer = make_text_recognizer();

    auto state = setup_app(services);
    // The user is told what went wrong and where; a damaged database may be moved aside (nothing is
    // deleted) and the start tried again with a fresh one.
    while (!state) {
        const std::string message = fmt::format("error while building Vornic: {}", state.error().message());
        log.error(log_target::app, "{}", message);
        std::fprintf(stderr, "%s\n", message.c_str());
        if (!answer_start_failure(state.error(), services)) {
            shell.shut_down();
            end_process(1);
        }
        state = setup_app(services);
    }
    AppState& app_state = **state;

    Dispatcher dispatcher(executor);
    register_all_commands(dispatcher, app_state);
    FolderDialog folder_dialog(shell.ui(), [&shell] { return shell.window_widget(std::string(kSettingsLabel)); });
    register_folder_pick_command(dispatcher, app_state, folder_dialog);
    shell.set_dispatcher(&dispatcher);
    // A screenshot's frame memory goes back to the system once the program has been at rest a while.
    shell.on_idle_give_back([&app_state] { (void)give_back_frame_memory(app_state); });
    shell.prepare_windows();
    profile->installUrlSchemeHandler(kResourceScheme, new ResourceSchemeHandler(app_state, shell.ui(), profile));
    start_pins(app_state, app_state.settings.snapshot().pins.restore);

    // A second copy was started: show the settings; a failure to do so is of no use to anyone.
    QObject::connect(&guard, &SingleInstance::another_started, &app,
                     [&app_state] { (void)open_settings_window(app_state); });

    const int code = QApplication::exec();
    log.info(log_target::app, "Vornic quitting (exit code {})", code);
    guard.close();
    shell.shut_down();
    // The newest clips may be only in the write-ahead log; history.db alone should hold them all.
    if (auto done = checkpoint_history(*app_state.history); !done)
        log.warn(log_target::app, "could not write the history into history.db: {}", done.error().message());
    end_process(code);
}

}  // namespace vornic
