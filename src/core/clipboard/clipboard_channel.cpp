/*
 * Passes clipboard events between threads through a queue guarded by one mutex; closed_ changes
 * under that same mutex, so a waiting receiver cannot miss the close.
 */
#include "clipboard/clipboard_channel.hpp"

#include <chrono>

namespace vornic {

void ClipboardChannel::send(ClipboardEvent event) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        queue_.push_back(std::move(event));
    }
    cv_.notify_one();
}

void ClipboardChannel::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    cv_.notify_all();
}

std::optional<ClipboardEvent> ClipboardChannel::recv() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return closed_ || !queue_.empty(); });
    // Closing alone does not end reception: queued events are handed out first, and only an empty
    // queue gives nullopt.
    if (queue_.empty()) return std::nullopt;
    ClipboardEvent e = std::move(queue_.front());
    queue_.pop_front();
    return e;
}

ClipboardEventSource::Received ClipboardChannel::recv_for(int64_t ms) {
    std::unique_lock lock(mutex_);
    bool ready = cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return closed_ || !queue_.empty(); });
    if (!queue_.empty()) {
        ClipboardEvent e = std::move(queue_.front());
        queue_.pop_front();
        return {Wait::Event, std::move(e)};
    }
    // The queue is empty here, so a true predicate can only mean closed_.
    return {ready ? Wait::Closed : Wait::Timeout, std::nullopt};
}

}  // namespace vornic
