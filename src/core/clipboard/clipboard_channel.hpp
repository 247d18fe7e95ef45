#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>

#include "ports/clipboard.hpp"

namespace vornic {

// What the ingest worker consumes: clipboard events in order, with a timed wait for bursts.
class ClipboardEventSource {
public:
    enum class Wait { Event, Timeout, Closed };
    struct Received {
        Wait wait;
        std::optional<ClipboardEvent> event;
    };

    virtual ~ClipboardEventSource() = default;
    // Blocks for the next event; nullopt once the channel is closed and drained.
    virtual std::optional<ClipboardEvent> recv() = 0;
    // Waits at most ms for the next event.
    virtual Received recv_for(int64_t ms) = 0;
};

// The unbounded FIFO from the watcher to the ingest worker. Closing it lets the receiver drain what is
// queued and then see the end.
class ClipboardChannel : public ClipboardEventSource {
public:
    ClipboardChannel() = default;
    // A channel that closes itself when a stop is requested on the token.
    explicit ClipboardChannel(std::stop_token stop) : close_on_stop_(std::in_place, std::move(stop), Closer{this}) {}
    ClipboardChannel(const ClipboardChannel&) = delete;
    ClipboardChannel& operator=(const ClipboardChannel&) = delete;

    void send(ClipboardEvent event);
    void close();
    std::optional<ClipboardEvent> recv() override;
    Received recv_for(int64_t ms) override;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<ClipboardEvent> queue_;
    bool closed_ = false;

    struct Closer {
        ClipboardChannel* channel;
        void operator()() const { channel->close(); }
    };
    // Last, so everything close() touches exists before a stop that was already requested runs it.
    std::optional<std::stop_callback<Closer>> close_on_stop_;
};

}  // namespace vornic
