#include "ui_thread.hpp"

#include <QMetaObject>
#include <QThread>

#include <condition_variable>

namespace vornic {
namespace {

// One blocking call in flight. The waiter owns the work's captures (they live on its stack), so the
// work runs only if it starts before the waiter gives up, and the waiter never gives up once it has.
struct Pending {
    std::mutex mutex;
    std::condition_variable cv;
    bool started = false;
    bool finished = false;
    bool abandoned = false;
};

}  // namespace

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
    const bool queued = post([pending, &work] {
        {
            std::lock_guard lock(pending->mutex);
            if (pending->abandoned) return;
            pending->started = true;
        }
        work();
        {
            std::lock_guard lock(pending->mutex);
            pending->finished = true;
        }
        pending->cv.notify_all();
    });
    if (!queued) return false;

    std::unique_lock lock(pending->mutex);
    for (;;) {
        if (pending->finished) return true;
        bool closed = false;
        {
            std::lock_guard shared_lock(shared_->mutex);
            closed = shared_->closed;
        }
        if (closed && !pending->started) {
            pending->abandoned = true;
            return false;
        }
        // close() cannot reach this waiter's condition variable, so it is polled while waiting; the
        // queued work normally wakes it long before.
        pending->cv.wait_for(lock, std::chrono::milliseconds(50));
    }
}

void UiThread::close() {
    std::lock_guard lock(shared_->mutex);
    shared_->closed = true;
}

}  // namespace vornic
