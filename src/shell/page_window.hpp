#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ports/shell.hpp"

class QTimer;
class QWebEngineProfile;
class QWebEngineView;

namespace vornic {

class Bridge;
class Dispatcher;
class NativePointer;
struct WindowStyle;

// One window of the program: a web view with its page, channel and bridge, built from the window
// table. Created hidden. Focus changes go to the attached handler on the UI thread; closing it from
// its title bar asks the owner to destroy it (closed()).
//
// A window can be prepared ahead of its use: its page loads and renders unseen, marked "#prepared" in
// its address, and its commands wait. put_in_use() drops the mark; answer_page() lets the waiting
// commands run, so the page starts its work (its list, its frame) when the window is really opened.
//
// The overlay's page hears the pointer's position in physical pixels before each pointer event: the
// engine gives pages whole CSS pixels only, which at a scale such as 150 % cannot name every physical
// pixel, and a selection must be exactly the pixels the user dragged over.
//
// A loss of the focus is reported only once it has lasted a moment: the toolkit can drop a window's
// activation for a few milliseconds and give it back (seen right after a popup appeared, with keys
// typed at once), and the popup closes when it loses the focus.
class PageWindow : public QWidget {
    Q_OBJECT
public:
    // pointer: where the overlay's page learns the pointer's physical position (may be null).
    PageWindow(std::string label, WindowKind kind, QWebEngineProfile* profile, const Dispatcher& dispatcher,
               const NativePointer* pointer, bool prepared = false);
    ~PageWindow() override;

    const std::string& label() const { return label_; }
    WindowKind kind() const { return kind_; }
    Bridge& bridge() { return *bridge_; }

    void set_event_handler(std::function<void(WindowEvent)> handler) { handler_ = std::move(handler); }
    void put_in_use();
    // Lays the window over the whole monitor under the pointer (an overlay prepared for that monitor).
    void cover_pointer_monitor();
    void answer_page();
    // Asks the page's renderer to collect its garbage now (a no-op unless the engine exposes that).
    void collect_garbage();
    // Delivers Destroyed to the handler, once, and drops the handler.
    void notify_destroyed();
    // Deletes the window once its page has sent what it had not sent yet (typing in a field that
    // still has the focus), or after deadline_ms, whichever comes first.
    void delete_after_flush(int deadline_ms);

    // Shows the window and asks the window manager to give it the keyboard focus.
    void show_and_activate();
    void activate();
    // True once window_ready has put the window on the screen; before that its page runs unseen.
    bool on_screen() const { return on_screen_ && isVisible(); }
    // The process of the page's renderer, or 0 while it has none.
    int64_t render_process_pid() const;

Q_SIGNALS:
    void closed(PageWindow* window);
    // The page's renderer process ended abnormally (a crash, or the system killed it): the page is gone.
    void page_gone(PageWindow* window);
    // The page on the screen has not answered for a while: its renderer is stuck (stopped, or in an
    // endless loop), and Escape does nothing.
    void page_hung(PageWindow* window);
    // The page's document loaded; its renderer works.
    void page_loaded(PageWindow* window);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void place_on_pointer_monitor(const WindowStyle& style);
    void run_unseen();
    void drop_prepared_mark();
    void report_activation(bool active);
    void watch_page();
    void watch_pointer(QObject* object);

    std::string label_;
    WindowKind kind_;
    QWebEngineView* view_ = nullptr;
    bool prepared_ = false;
    bool loaded_ = false;
    Bridge* bridge_ = nullptr;
    std::function<void(WindowEvent)> handler_;
    bool active_ = false;
    // Runs while an activation loss waits to be confirmed.
    QTimer* focus_loss_ = nullptr;
    bool on_screen_ = false;
    // Pings the page while it is on the screen; a ping without an answer past the deadline means hung.
    QTimer* watch_ = nullptr;
    bool ping_pending_ = false;
    QElapsedTimer since_ping_;              // monotonic
    std::optional<uint64_t> renderer_cpu_;  // the renderer's processor time when last looked at
    const NativePointer* pointer_ = nullptr;
};

}  // namespace vornic
