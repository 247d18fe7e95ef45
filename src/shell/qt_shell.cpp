#include "qt_shell.hpp"

#include <QApplication>
#include <QTimer>
#include <QWebEngineProfile>

#include <algorithm>
#include <cmath>

#include "bridge.hpp"
#include "end_process.hpp"
#include "free_memory.hpp"
#include "log/logger.hpp"
#include "native_pointer.hpp"
#include "page_window.hpp"
#include "ports/folders.hpp"
#include "resident_code.hpp"
#include "tray_icon.hpp"
#include "windows/window_kinds.hpp"
#include "text/utf8_path.hpp"

namespace vornic {
namespace {

constexpr char kShuttingDown[] = "the application is shutting down";

std::string not_found(const std::string& label) { return "window not found: " + label; }

// The popup and the overlay are destroyed when dismissed and opened often: those are kept prepared.
bool kept_prepared(WindowKind kind) { return kind == WindowKind::Popup || kind == WindowKind::Overlay; }

// The first preparation waits until start-up is over. The next one starts as soon as the window just
// taken into use is on the screen, so that the two do not compete; or after a while, if its page never
// asks to be shown.
constexpr int kFirstPrepareDelayMs = 1000;
constexpr int kNextPrepareDelayMs = 2000;
constexpr int kAfterShownPrepareDelayMs = 100;
// A prepared page whose renderer ends is prepared again after 1 s, 2 s, 4 s, 8 s; then no more.
constexpr int kPrepareRetries = 4;
// A prepared page whose owner never finishes setting up its window (placing or sizing it failed) is
// still answered after this long, so that it can say what went wrong and be dismissed.
constexpr int kAnswerDeadlineMs = 1000;
// A moment after a window closes, once its page has been torn down, the memory it used is given back:
// the shared renderer collects the closed page's garbage (left alone, it does so only when its heap
// has grown enough, and the first few dozen popups added 20-40 MB), and this process returns its free
// heap (which otherwise swung by ±15 MB from one popup to the next).
constexpr int kTidyAfterCloseMs = 600;
// The memory kept for the next screenshot (a frame's pixels, its BMP, the grab's shared segment: about
// 100 MB at 3840×2160) is given back this long after the last window closed. Written afresh, that
// memory cost a screenshot's opening some 40 ms more (a page fault for every page of it).
constexpr int kGiveBackAfterMs = 30000;
// Start-up is over once both prepared pages have loaded; a moment later (their first frames drawn) the
// pages of code that only start-up ran are given back.
constexpr int kAfterStartUpGiveBackMs = 1000;
// A window the user closes goes from the screen at once; its page gets this long to send what it had
// not sent yet (a field still being typed in saves when it is left) before it is torn down.
constexpr int kFlushDeadlineMs = 2000;

// Each opening leaves the shared renderer a little larger (the code its pages ran, its heap), memory
// this process cannot make it give back. At rest, once it holds this much more than when its prepared
// pages had just loaded, the prepared pages are dropped, which ends the renderer, and prepared again a
// moment later in a new one, as at the start. The moment lets the old renderer end first: a page made
// while it still runs would be given to it.
constexpr uint64_t kRenewRendererGrowth = 4u << 20;
constexpr int kRenewPrepareDelayMs = 1000;

// Physical pixels to the window's own logical ones.
int to_logical(int64_t physical, qreal ratio) { return int(std::lround(double(physical) / ratio)); }

}  // namespace

QtShell::QtShell(QWebEngineProfile* profile, Logger& log, Launcher& launcher, QObject* parent)
    : QObject(parent), profile_(profile), log_(log), ui_(this), pointer_(NativePointer::start()), launcher_(launcher) {}

QtShell::~QtShell() { shut_down(); }

void QtShell::shut_down() {
    ui_.close();
    preparing_ = false;
    for (auto& [kind, timer] : prepare_timers_)
        timer->stop();
    auto prepared = std::move(prepared_);
    prepared_.clear();
    for (auto& [kind, window] : prepared)
        if (window) window->deleteLater();
    auto windows = std::move(windows_);
    windows_.clear();
    for (auto& [label, window] : windows)
        if (window) destroy_window(window);
    for (auto& window : closing_)
        if (window) window->deleteLater();
    closing_.clear();
    if (tidy_timer_) tidy_timer_->stop();
    if (give_back_timer_) give_back_timer_->stop();
    tray_.reset();
}

PageWindow* QtShell::find(const std::string& label) const {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.data();
}

QWidget* QtShell::window_widget(const std::string& label) const { return find(label); }

template <typename F>
OsStatus QtShell::with_window(const std::string& label, F fn) {
    auto done = ui_.call([&]() -> OsStatus {
        PageWindow* window = find(label);
        if (!window) return os_error(not_found(label));
        return fn(*window);
    });
    return done ? *done : os_error(kShuttingDown);
}

bool QtShell::emit(const std::string& event, const Json& payload) {
    std::string text;
    try {
        text = payload.dump();
    } catch (const Json::exception&) {
        return false;
    }
    return ui_.post([this, name = QString::fromStdString(event), text = QString::fromStdString(text)] {
        for (auto& [label, window] : windows_)
            if (window) window->bridge().send_event(name, text);
    });
}

bool QtShell::window_exists(const std::string& label) {
    return ui_.call([&] { return find(label) != nullptr; }).value_or(false);
}

OsStatus QtShell::create_window(const std::string& label, WindowKind kind) {
    auto done = ui_.call([&]() -> OsStatus {
        if (find(label)) return os_error("a window with the label " + label + " already exists");
        if (!dispatcher_) return os_error("the command handler is not installed");
        PageWindow* window = take_prepared(label, kind);
        if (!window) window = new_window(label, kind, false);
        connect(window, &PageWindow::closed, this, [this](PageWindow* w) { close_by_user(w); });
        windows_[label] = window;
        if (kept_prepared(kind)) prepare_later(kind, kNextPrepareDelayMs);
        return {};
    });
    return done ? *done : os_error(kShuttingDown);
}

void QtShell::prepare_windows() {
    preparing_ = true;
    for (WindowKind kind : {WindowKind::Popup, WindowKind::Overlay})
        prepare_later(kind, kFirstPrepareDelayMs);
}

PageWindow* QtShell::take_prepared(const std::string& label, WindowKind kind) {
    auto it = prepared_.find(kind);
    if (it == prepared_.end()) return nullptr;
    PageWindow* window = it->second.data();
    if (!window || window->label() != label) return nullptr;
    prepared_.erase(it);
    window->put_in_use();
    QTimer::singleShot(kAnswerDeadlineMs, window, [window] { window->answer_page(); });
    return window;
}

void QtShell::prepare_later(WindowKind kind, int delay_ms) {
    if (!preparing_) return;
    // One timer per kind, started anew: an earlier schedule (the fallback of the previous opening, say)
    // must not fire in the middle of an opening and load a page beside the one being shown.
    QTimer*& timer = prepare_timers_[kind];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, kind] { prepare(kind); });
    }
    timer->start(delay_ms);
}

void QtShell::prepare(WindowKind kind) {
    if (!preparing_ || !dispatcher_ || prepared_[kind]) return;
    const std::string label(window_style(kind).label);
    auto* window = new_window(label, kind, true);
    // The overlay is laid over a whole monitor: prepared at the size of the one under the pointer, it
    // usually needs no new size when it is opened, and resizing a web view that size costs a lot.
    if (kind == WindowKind::Overlay) window->cover_pointer_monitor();
    prepared_[kind] = window;
}

PageWindow* QtShell::new_window(const std::string& label, WindowKind kind, bool prepared) {
    auto* window = new PageWindow(label, kind, profile_, *dispatcher_, pointer_.get(), prepared);
    connect(window, &PageWindow::page_gone, this, [this](PageWindow* w) { on_page_gone(w); });
    connect(window, &PageWindow::page_hung, this, [this](PageWindow* w) { on_page_hung(w); });
    connect(window, &PageWindow::page_loaded, this, [this](PageWindow* w) {
        prepare_failures_[w->kind()] = 0;
        if (auto it = prepared_.find(w->kind()); it != prepared_.end() && it->second == w)
            give_back_after_start_up(w->kind());
    });
    return window;
}

void QtShell::give_back_after_start_up(WindowKind loaded) {
    if (started_up_) return;
    loaded_once_.insert(loaded);
    for (WindowKind kind : {WindowKind::Popup, WindowKind::Overlay})
        if (!loaded_once_.contains(kind)) return;
    started_up_ = true;
    QTimer::singleShot(kAfterStartUpGiveBackMs, this, [this] {
        // A window opened meanwhile gives back when it closes.
        if (!windows_.empty() || !closing_.empty()) return;
        give_back_at_rest();
        if (auto it = prepared_.find(WindowKind::Popup); it != prepared_.end() && it->second)
            renderer_at_rest_ = child_process_resident_bytes(it->second->render_process_pid()).value_or(0);
    });
}

void QtShell::renew_renderer_if_grown() {
    if (!preparing_ || !started_up_ || renderer_at_rest_ == 0 || !windows_.empty() || !closing_.empty()) return;
    auto popup = prepared_.find(WindowKind::Popup);
    if (popup == prepared_.end() || !popup->second) return;
    const auto now = child_process_resident_bytes(popup->second->render_process_pid());
    if (!now || *now < renderer_at_rest_ + kRenewRendererGrowth) return;
    log_.info(log_target::app, "the web engine's renderer grew from {} to {} KiB; its pages are prepared anew",
              renderer_at_rest_ >> 10, *now >> 10);
    auto prepared = std::move(prepared_);
    prepared_.clear();
    for (auto& [kind, window] : prepared)
        if (window) {
            // Dropped on purpose: its renderer's end is no crash.
            disconnect(window, &PageWindow::page_gone, this, nullptr);
            window->deleteLater();
        }
    // Start-up's give-back runs again once the new pages have loaded, and reads the new renderer.
    started_up_ = false;
    loaded_once_.clear();
    renderer_at_rest_ = 0;
    for (WindowKind kind : {WindowKind::Popup, WindowKind::Overlay})
        prepare_later(kind, kRenewPrepareDelayMs);
}

void QtShell::give_back_at_rest() {
    if (give_back_) give_back_();
    give_back_free_memory();
    give_back_clean_file_pages();
}

// The pages share one renderer process, so one crash takes them all: a prepared page is replaced, and a
// window in use is closed as if dismissed (its owner hears Destroyed), instead of staying on the screen
// with nothing in it and no key that closes it.
void QtShell::on_page_gone(PageWindow* window) {
    const WindowKind kind = window->kind();
    if (auto it = prepared_.find(kind); it != prepared_.end() && it->second == window) {
        prepared_.erase(it);
        window->deleteLater();
        // Each try waits twice as long as the one before; when the engine cannot start a page at all
        // (its process that starts renderers is gone) the tries end, with one line and a word to the user.
        // A fresh profile is no way out: the engine starts the renderers of every profile of the process
        // from the same process (a page of a new profile ended the same way), so only a new start helps.
        const int failures = ++prepare_failures_[kind];
        if (failures > kPrepareRetries) {
            if (!preparing_) return;
            preparing_ = false;
            log_.error(log_target::app,
                       "the web engine ended the prepared {} page {} times in a row; no more pages are prepared",
                       window->label(), failures);
            notify("Vornic tidak dapat membuka jendelanya",
                   "Mesin web Vornic berhenti dan tidak dapat dimulai lagi: popup, tangkapan layar dan pengaturan "
                   "mungkin tidak terbuka. Keluar dari Vornic lewat ikon baki, lalu jalankan lagi.\nthe renderer of "
                   "the prepared " +
                       window->label() + " page ended " + std::to_string(failures) + " times in a row",
                   {});
            return;
        }
        const int delay_ms = kFirstPrepareDelayMs << (failures - 1);
        log_.warn(log_target::app, "the renderer of the prepared {} page ended; preparing it again in {} ms",
                  window->label(), delay_ms);
        prepare_later(kind, delay_ms);
        return;
    }
    if (find(window->label()) != window) return;
    log_.warn(log_target::app, "the renderer of the {} page ended; its window is closed", window->label());
    destroy_window(window);
}

// A page on the screen that no longer answers is stuck in its renderer (stopped, or in a loop), and so
// is every page of that renderer: it is ended, and the pages go as after a crash.
void QtShell::on_page_hung(PageWindow* window) {
    const int64_t pid = window->render_process_pid();
    log_.warn(log_target::app, "the renderer of the {} page does not answer; it is ended as if it had crashed",
              window->label());
    end_child_process(pid);
    if (find(window->label()) == window) destroy_window(window);
}

OsStatus QtShell::set_position(const std::string& label, Point physical) {
    return with_window(label, [&](PageWindow& w) -> OsStatus {
        const qreal ratio = w.devicePixelRatioF();
        w.move(to_logical(physical.x, ratio), to_logical(physical.y, ratio));
        return {};
    });
}

OsStatus QtShell::set_inner_size(const std::string& label, uint32_t width, uint32_t height) {
    return with_window(label, [&](PageWindow& w) -> OsStatus {
        const qreal ratio = w.devicePixelRatioF();
        w.resize(to_logical(width, ratio), to_logical(height, ratio));
        return {};
    });
}

OsStatus QtShell::show(const std::string& label) {
    return with_window(label, [&](PageWindow& w) -> OsStatus {
        if (w.on_screen()) return {};
        w.show_and_activate();
        if (kept_prepared(w.kind())) prepare_later(w.kind(), kAfterShownPrepareDelayMs);
        return {};
    });
}

OsStatus QtShell::focus(const std::string& label) {
    return with_window(label, [&](PageWindow& w) -> OsStatus {
        w.activate();
        return {};
    });
}

OsStatus QtShell::unminimise(const std::string& label) {
    return with_window(label, [&](PageWindow& w) -> OsStatus {
        if (w.isMinimized()) w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
        return {};
    });
}

OsStatus QtShell::destroy(const std::string& label) {
    return with_window(label, [&](PageWindow& w) -> OsStatus {
        destroy_window(&w);
        return {};
    });
}

void QtShell::retire(PageWindow* window) {
    auto it = windows_.find(window->label());
    if (it != windows_.end() && it->second == window) windows_.erase(it);
    window->hide();
    // Heard now, not when Qt gets round to deleting it: by then the label may belong to a new window.
    window->notify_destroyed();
    tidy_up_later();
}

void QtShell::destroy_window(PageWindow* window) {
    retire(window);
    window->deleteLater();
}

void QtShell::close_by_user(PageWindow* window) {
    if (find(window->label()) != window) return;
    retire(window);
    std::erase_if(closing_, [](const QPointer<PageWindow>& w) { return w.isNull(); });
    closing_.emplace_back(window);
    window->delete_after_flush(kFlushDeadlineMs);
}

void QtShell::tidy_up_later() {
    if (!tidy_timer_) {
        tidy_timer_ = new QTimer(this);
        tidy_timer_->setSingleShot(true);
        connect(tidy_timer_, &QTimer::timeout, this, &QtShell::tidy_up);
    }
    tidy_timer_->start(kTidyAfterCloseMs);
}

void QtShell::tidy_up() {
    if (!give_back_timer_) {
        give_back_timer_ = new QTimer(this);
        give_back_timer_->setSingleShot(true);
        connect(give_back_timer_, &QTimer::timeout, this, [this] {
            give_back_at_rest();
            renew_renderer_if_grown();
        });
    }
    give_back_timer_->start(kGiveBackAfterMs);
    give_back_free_memory();
    // Any live page will do: they all run in the one renderer.
    for (auto& [kind, window] : prepared_)
        if (window) return window->collect_garbage();
    for (auto& [label, window] : windows_)
        if (window) return window->collect_garbage();
}

bool QtShell::is_visible(const std::string& label) {
    return ui_
        .call([&] {
            PageWindow* w = find(label);
            return w != nullptr && w->on_screen();
        })
        .value_or(false);
}

void QtShell::on_window_event(const std::string& label, std::function<void(WindowEvent)> handler) {
    auto attached = ui_.call([&] {
        PageWindow* w = find(label);
        if (!w) return false;
        w->set_event_handler(handler);
        // The window's owner has finished setting it up (place, size, handler): a prepared page gets
        // its answers from now on, and sees the window as it will be shown.
        w->answer_page();
        return true;
    });
    // The window is already gone: its handler still hears of that, once.
    if (attached.has_value() && !*attached) ui_.post([handler] { handler(WindowEvent::Destroyed); });
}

void QtShell::run_on_ui(std::function<void()> fn) { ui_.post(std::move(fn)); }

void QtShell::exit(int code) {
    ui_.post([code] { QApplication::exit(code); });
}

OsStatus QtShell::build_tray(const TrayMenu& menu, std::function<void(const std::string&, bool)> on_click) {
    auto done = ui_.call([&]() -> OsStatus {
        tray_ = std::make_unique<TrayIcon>(menu, std::move(on_click), log_);
        connect(tray_.get(), &TrayIcon::message_clicked, this, [this] {
            if (clicked_folder_.empty()) return;
            if (auto opened = launcher_.open_folder(path_from_utf8(clicked_folder_)); !opened)
                log_.warn(log_target::tray, "could not open {}: {}", clicked_folder_, opened.error());
        });
        return {};
    });
    return done ? *done : os_error(kShuttingDown);
}

void QtShell::notify(const std::string& title, const std::string& text, const std::string& folder) {
    ui_.post([this, title, text, folder] {
        const bool shown =
            tray_ && tray_->show_message(QString::fromStdString(title), QString::fromStdString(text), !folder.empty());
        if (shown) clicked_folder_ = folder;
        std::string one_line = text;
        std::replace(one_line.begin(), one_line.end(), '\n', ' ');
        // The log keeps what the user was told, also where the desktop has no tray to show it.
        log_.info(log_target::tray, "{} the user: {}: {}", shown ? "told" : "could not tell", title, one_line);
    });
}

}  // namespace vornic
