#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fakes/journal.hpp"
#include "ports/shell.hpp"

namespace vornic::testing {

// Records every event and window operation; windows exist in a map. Any operation can be made to
// fail by putting its name ("create_window", "show", ...) into fail_ops. UI-thread work (run_on_ui and
// the delivery of window events) runs at once, or in Queued mode when the test calls run_ui.
class FakeShell : public Shell {
public:
    struct Window {
        WindowKind kind;
        bool visible = false;
        bool minimised = false;
        bool focused = false;
        std::optional<Point> position;
        std::optional<std::pair<uint32_t, uint32_t>> inner_size;
        std::function<void(WindowEvent)> handler;
    };

    // The event is recorded even when "emit" is in fail_ops; only the result turns false, so
    // wait_for_events counts failed sends too.
    bool emit(const std::string& event, const Json& payload) override {
        std::lock_guard lock(mutex_);
        events.emplace_back(event, payload);
        note(journal, "emit:" + event);
        // Wakes all waiters, since they wait for different conditions on the same variable.
        changed_.notify_all();
        return !fail_ops.count("emit");
    }
    bool window_exists(const std::string& label) override {
        std::lock_guard lock(mutex_);
        return windows.count(label) > 0;
    }
    OsStatus create_window(const std::string& label, WindowKind kind) override {
        std::lock_guard lock(mutex_);
        record("create_window:" + label);
        if (fail_ops.count("create_window")) return os_error("create failed");
        // A label already in use gets a fresh window: its handler, position and flags are lost.
        windows[label] = Window{kind};
        changed_.notify_all();
        return {};
    }
    OsStatus set_position(const std::string& label, Point p) override {
        return window_op("set_position", label, [&](Window& w) { w.position = p; });
    }
    OsStatus set_inner_size(const std::string& label, uint32_t wd, uint32_t ht) override {
        return window_op("set_inner_size", label, [&](Window& w) { w.inner_size = std::pair{wd, ht}; });
    }
    OsStatus show(const std::string& label) override {
        return window_op("show", label, [](Window& w) { w.visible = true; });
    }
    OsStatus focus(const std::string& label) override {
        return window_op("focus", label, [](Window& w) { w.focused = true; });
    }
    OsStatus unminimise(const std::string& label) override {
        return window_op("unminimise", label, [](Window& w) { w.minimised = false; });
    }
    OsStatus destroy(const std::string& label) override {
        std::function<void(WindowEvent)> handler;
        {
            std::lock_guard lock(mutex_);
            record("destroy:" + label);
            auto it = windows.find(label);
            if (it == windows.end()) return os_error("window not found");
            // Taken before the erase, which destroys the window's own copy.
            handler = it->second.handler;
            windows.erase(it);
        }
        // The window has left the map by now, so in Inline mode a handler that asks window_exists
        // gets false. The lock is released first because run_on_ui takes it itself.
        if (handler) run_on_ui([handler] { handler(WindowEvent::Destroyed); });
        return {};
    }
    bool is_visible(const std::string& label) override {
        std::lock_guard lock(mutex_);
        auto it = windows.find(label);
        return it != windows.end() && it->second.visible;
    }
    void on_window_event(const std::string& label, std::function<void(WindowEvent)> handler) override {
        std::lock_guard lock(mutex_);
        auto it = windows.find(label);
        // An unknown label is ignored without an error; a second handler replaces the first.
        if (it != windows.end()) it->second.handler = std::move(handler);
    }
    void run_on_ui(std::function<void()> fn) override {
        {
            std::lock_guard lock(mutex_);
            if (ui == Ui::Queued) {
                ui_queue_.push_back(std::move(fn));
                changed_.notify_all();
                return;
            }
        }
        fn();
    }
    // Runs the queued UI work in order, also work queued meanwhile; how much ran.
    size_t run_ui() {
        size_t ran = 0;
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard lock(mutex_);
                if (ui_queue_.empty()) return ran;
                fn = std::move(ui_queue_.front());
                ui_queue_.pop_front();
            }
            // May queue more work, which this loop then runs too; work that queues itself again
            // each time would keep it from ending.
            fn();
            ++ran;
        }
    }
    // Only records the code and returns, so the caller goes on running.
    void exit(int code) override {
        std::lock_guard lock(mutex_);
        exit_codes.push_back(code);
        note(journal, "exit:" + std::to_string(code));
    }
    OsStatus build_tray(const TrayMenu& menu, std::function<void(const std::string&, bool)> on_click) override {
        std::lock_guard lock(mutex_);
        note(journal, "build_tray");
        // A failure leaves an earlier tray and its click handler in place.
        if (fail_ops.count("build_tray")) return os_error("tray failed");
        tray = menu;
        tray_click = std::move(on_click);
        return {};
    }

    void notify(const std::string& title, const std::string& text, const std::string& folder) override {
        std::lock_guard lock(mutex_);
        notifications.emplace_back(title, text);
        notification_folders.push_back(folder);
        note(journal, "notify:" + title);
        changed_.notify_all();
    }

    // Delivers a window event to the window's handler, as the UI thread would.
    void send_window_event(const std::string& label, WindowEvent e) {
        std::function<void(WindowEvent)> handler;
        {
            std::lock_guard lock(mutex_);
            auto it = windows.find(label);
            if (it == windows.end()) return;
            // The handler is fixed at the time of sending: in Queued mode it still runs if the
            // window is destroyed or given another handler before run_ui.
            handler = it->second.handler;
        }
        if (handler) run_on_ui([handler, e] { handler(e); });
    }
    std::vector<std::pair<std::string, Json>> events_snapshot() {
        std::lock_guard lock(mutex_);
        return events;
    }
    // Waits until UI work is queued; false when the timeout passes first.
    bool wait_for_ui_work(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        // In Inline mode nothing is added to the queue, so with an empty queue this waits out the
        // whole timeout.
        return changed_.wait_for(lock, timeout, [&] { return !ui_queue_.empty(); });
    }
    // Waits until the window exists; false when the timeout passes first.
    bool wait_for_window(const std::string& label, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        // Looks at the present state, so a window created and destroyed again before the waiter
        // wakes is missed.
        return changed_.wait_for(lock, timeout, [&] { return windows.count(label) > 0; });
    }
    // Waits until at least `count` events were sent; false when the timeout passes first.
    bool wait_for_events(size_t count, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        // Counts from the first event, not from the call: with 3 events already recorded, a count
        // of 3 returns at once.
        return changed_.wait_for(lock, timeout, [&] { return events.size() >= count; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;  // an event sent, a window made, UI work queued
    std::vector<std::pair<std::string, Json>> events;
    std::vector<std::string> ops;
    std::set<std::string> fail_ops;
    std::map<std::string, Window> windows;
    std::vector<int> exit_codes;
    std::vector<std::pair<std::string, std::string>> notifications;  // title, text
    std::vector<std::string> notification_folders;                   // the folder each one opens
    std::optional<TrayMenu> tray;
    std::function<void(const std::string&, bool)> tray_click;
    enum class Ui { Inline, Queued };
    Ui ui = Ui::Inline;
    Journal* journal = nullptr;

private:
    void record(std::string op) {
        note(journal, op);
        ops.push_back(std::move(op));
    }
    std::deque<std::function<void()>> ui_queue_;

    template <typename F>
    OsStatus window_op(const char* name, const std::string& label, F&& f) {
        std::lock_guard lock(mutex_);
        // Recorded first, so failed attempts show too. With "show" in fail_ops, show("popup")
        // records "show:popup" and returns "show failed", whether or not that window exists.
        record(std::string(name) + ":" + label);
        if (fail_ops.count(name)) return os_error(std::string(name) + " failed");
        auto it = windows.find(label);
        if (it == windows.end()) return os_error("window not found");
        // Runs under the lock, so f may change the window but must not call the shell.
        f(it->second);
        return {};
    }
};

}  // namespace vornic::testing
