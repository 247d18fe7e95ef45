#include "ui_thread.hpp"

#include <QMetaObject>
#include <QThread>

#include <condition_variable>

namespace vornic {

// One blocking call in flight, guarded by the shared mutex. The waiter owns the work's captures (they
// live on its stack), so the work runs only if it starts before the waiter gives up, and the waiter
// never gives up once it has.
struct UiThread::Pending {
    bool started = false;
    bool finished = false;
    bool abandoned = false;
};

UiThread::UiThread(QObject* context) : shared_(std::make_shared<Shared>()), ui_thread_(QThread::currentThreadId()) {
    shared_->context = context;
}

UiThread::~UiThread() { close(); }

bool UiThread::on_ui_thread() const { return QThread::currentThreadId() == ui_thread_; }

bool UiThread::post(std::function<void()> fn) {
    // Held while queueing, so close() cannot let the context be destroyed under the call.
    std::lock_guard lock(shared_->mutex);
    if (shared_->closed || !shared_->context) return false;
    return QMetaObject::invokeMethod(shared_->context, std::move(fn), Qt::QueuedConnection);
}

bool UiThread::wait(const std::function<void()>& work) {
    auto pending = std::make_shared<Pending>();
    const bool queued = post([shared = shared_, pending, &work] {
        {
            std::lock_guard lock(shared->mutex);
            if (pending->abandoned) return;
            pending->started = true;
        }
        work();
        {
            std::lock_guard lock(shared->mutex);
            pending->finished = true;
        }
        shared->changed.notify_all();
    });
    if (!queued) return false;

    std::unique_lock lock(shared_->mutex);
    ++shared_->blocked;
    shared_->changed.notify_all();
    // Woken by the work's end or by close(); work that has started is always waited for.
    shared_->changed.wait(lock, [&] { return pending->finished || (shared_->closed && !pending->started); });
    --shared_->blocked;
    if (pending->finished) return true;
    pending->abandoned = true;
    return false;
}

bool UiThread::wait_for_blocked_calls(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_for(lock, timeout, [&] { return shared_->blocked >= count; });
}

void UiThread::close() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->closed = true;
    }
    shared_->changed.notify_all();
}

}  // namespace vornic
