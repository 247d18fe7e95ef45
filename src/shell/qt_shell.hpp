#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ports/shell.hpp"
#include "ui_thread.hpp"

class QTimer;
class QWidget;
class QWebEngineProfile;

namespace vornic {

class Dispatcher;
class Launcher;
class Logger;
class NativePointer;
class PageWindow;
class TrayIcon;

// The core's view of the application shell, on Qt. Every call is safe from any thread: on the UI
// thread it runs directly, elsewhere it waits for the UI thread, and once the event loop is over it
// answers at once (with an error) instead of waiting. Windows are kept by label on the UI thread.
class QtShell final : public QObject, public Shell {
    Q_OBJECT
public:
    // The launcher opens the folder a clicked notification names.
    QtShell(QWebEngineProfile* profile, Logger& log, Launcher& launcher, QObject* parent = nullptr);
    ~QtShell() override;

    // Commands from pages go here; set before the first window is created.
    void set_dispatcher(const Dispatcher* dispatcher) { dispatcher_ = dispatcher; }
    // Runs on the UI thread a while after the last window closed (not after each one: a screenshot
    // taken soon after the last one reuses its memory), to give back what the core kept for the next.
    void on_idle_give_back(std::function<void()> give_back) { give_back_ = std::move(give_back); }
    UiThread& ui() { return ui_; }
    // The window under a label, or null; UI thread only (dialogs of the program are made over it).
    QWidget* window_widget(const std::string& label) const;

    // Ends the shell's service: later calls from other threads return at once; windows are destroyed.
    void shut_down();

    // From now on a popup and an overlay are kept prepared, unseen, for their next opening: a web
    // view's start costs far more than the user would wait for. Needs the command handler.
    void prepare_windows();

    bool emit(const std::string& event, const Json& payload) override;
    bool window_exists(const std::string& label) override;
    OsStatus create_window(const std::string& label, WindowKind kind) override;
    OsStatus set_position(const std::string& label, Point physical) override;
    OsStatus set_inner_size(const std::string& label, uint32_t width, uint32_t height) override;
    OsStatus show(const std::string& label) override;
    OsStatus focus(const std::string& label) override;
    OsStatus unminimise(const std::string& label) override;
    OsStatus destroy(const std::string& label) override;
    bool is_visible(const std::string& label) override;
    void on_window_event(const std::string& label, std::function<void(WindowEvent)> handler) override;
    void run_on_ui(std::function<void()> fn) override;
    void exit(int code) override;
    OsStatus build_tray(const TrayMenu& menu,
                        std::function<void(const std::string& id, bool checked)> on_click) override;
    void notify(const std::string& title, const std::string& text, const std::string& folder) override;

private:
    PageWindow* find(const std::string& label) const;
    template <typename F>
    OsStatus with_window(const std::string& label, F fn);
    void destroy_window(PageWindow* window);
    void close_by_user(PageWindow* window);
    void retire(PageWindow* window);
    PageWindow* take_prepared(const std::string& label, WindowKind kind);
    void prepare_later(WindowKind kind, int delay_ms);
    void prepare(WindowKind kind);
    PageWindow* new_window(const std::string& label, WindowKind kind, bool prepared);
    void on_page_gone(PageWindow* window);
    void on_page_hung(PageWindow* window);
    void tidy_up_later();
    void tidy_up();
    void give_back_after_start_up(WindowKind loaded);
    void give_back_at_rest();
    void renew_renderer_if_grown();

    QWebEngineProfile* profile_;
    Logger& log_;
    const Dispatcher* dispatcher_ = nullptr;
    UiThread ui_;
    std::map<std::string, QPointer<PageWindow>> windows_;
    // Windows built ahead of their use, not yet known by any label; they hear no events.
    std::map<WindowKind, QPointer<PageWindow>> prepared_;
    std::map<WindowKind, QTimer*> prepare_timers_;
    // Windows the user closed, gone from the screen and from windows_, whose pages still send what
    // they had not sent.
    std::vector<QPointer<PageWindow>> closing_;
    QTimer* tidy_timer_ = nullptr;
    QTimer* give_back_timer_ = nullptr;
    std::function<void()> give_back_;
    // Kinds whose prepared page has loaded since the start; once all have, start-up is over.
    std::set<WindowKind> loaded_once_;
    bool started_up_ = false;
    // The shared renderer's resident bytes once the prepared pages had loaded and given back (0: not
    // read yet).
    uint64_t renderer_at_rest_ = 0;
    bool preparing_ = false;
    // Preparations of each kind whose renderer ended one after the other, without a page that loaded.
    std::map<WindowKind, int> prepare_failures_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<NativePointer> pointer_;
    Launcher& launcher_;
    // The folder of the last notification shown (empty: it opens nothing); the tray says only that
    // its message was clicked, and only the newest one is on screen. UI thread only.
    std::string clicked_folder_;
};

}  // namespace vornic
