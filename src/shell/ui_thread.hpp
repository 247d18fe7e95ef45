#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

#include <QObject>
#include <QPointer>

namespace vornic {

// Hands work to the UI thread from any thread. Work posted after close() (the event loop is over or
// the context object is gone) is dropped, and a caller waiting for an answer is released instead of
// waiting forever; so no thread can hang on a UI thread that will never run again.
class UiThread {
public:
    // The context lives on the UI thread; posted work runs in its thread and dies with it.
    explicit UiThread(QObject* context);
    ~UiThread();
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    bool on_ui_thread() const;

    // Queues fn for the UI thread and returns at once. False when closed (fn is then dropped).
    bool post(std::function<void()> fn);

    // Runs fn on the UI thread and returns its value: directly when called there (never waits on
    // itself), otherwise queued and waited for. None when the UI thread is closed before fn started.
    template <typename F>
    auto call(F fn) -> std::optional<std::invoke_result_t<F>>;

    // From now on nothing more runs; callers blocked in call() whose work has not started return none.
    void close();

    // Waits until at least `count` callers are blocked in call(); false when the timeout passes first.
    bool wait_for_blocked_calls(size_t count, std::chrono::milliseconds timeout);

private:
    // Queues work and blocks until it has run; false when it never started because of close().
    bool wait(const std::function<void()>& work);

    struct Pending;
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;  // a call finished, a caller blocked, or close()
        QObject* context = nullptr;       // close() comes before its destruction
        bool closed = false;
        size_t blocked = 0;
    };
    std::shared_ptr<Shared> shared_;
    Qt::HANDLE ui_thread_;
};

template <typename F>
auto UiThread::call(F fn) -> std::optional<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    static_assert(!std::is_void_v<R>, "call() answers a value; post() is for work without an answer");
    if (on_ui_thread()) return fn();
    std::optional<R> result;
    if (!wait([&] { result = fn(); })) return std::nullopt;
    return result;
}

}  // namespace vornic
