#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/os_result.hpp"

// The one layer over xcb that every X11 service uses: owned replies and events, one connection per
// service, error texts, properties, and waiting for an event with a deadline.
namespace vornic::x11 {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// Replies, events and errors are malloc'ed by xcb and freed by their owner.
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;
using Event = Owned<xcb_generic_event_t>;
using Error = Owned<xcb_generic_error_t>;

using Deadline = std::chrono::steady_clock::time_point;

// The event code without the bit that marks events sent by another client.
inline uint8_t event_type(const xcb_generic_event_t& e) { return e.response_type & 0x7f; }

// "BadAccess (request 33.0)": the error's name and the request that caused it.
std::string error_text(const xcb_generic_error_t& e);

// One connection to the X server, with its default screen and a private 1x1 window of its own (for
// server timestamps and messages to itself). Closed when destroyed.
class Connection {
public:
    // An empty display name means the DISPLAY variable.
    static OsResult<std::unique_ptr<Connection>> open(const std::string& display);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* get() const { return conn_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }
    xcb_window_t own_window() const { return own_window_; }
    // The property of the own window that is touched to learn the server time.
    xcb_atom_t timestamp_property() const { return timestamp_property_; }
    // The server closed the connection or it failed.
    bool broken() const { return xcb_connection_has_error(conn_) != 0; }
    std::string broken_text() const;

    xcb_atom_t atom(std::string_view name) const;
    // Interns every name in one round trip; XCB_ATOM_NONE where the server did not answer.
    std::vector<xcb_atom_t> atoms(std::span<const std::string_view> names) const;

    // An unmapped 1x1 input-only window that reports the given events.
    xcb_window_t create_window(uint32_t event_mask) const;
    // The largest property, in bytes, that one ChangeProperty request can carry here.
    size_t max_property_bytes() const;

private:
    Connection(xcb_connection_t* conn, xcb_screen_t* screen, std::string display);
    xcb_connection_t* conn_;
    xcb_screen_t* screen_;
    std::string display_;
    xcb_window_t own_window_ = 0;
    xcb_atom_t timestamp_property_ = XCB_ATOM_NONE;
};

// Opens the connection on first use and again after the server broke it. Not thread-safe: each service
// holds its own lock around it.
class LazyConnection {
public:
    explicit LazyConnection(std::string display) : display_(std::move(display)) {}
    OsResult<Connection*> get();
    // True when the last get() opened a new connection (state tied to the old one is gone).
    bool reopened() const { return reopened_; }

private:
    std::string display_;
    std::unique_ptr<Connection> conn_;
    bool reopened_ = false;
};

// An eventfd another thread writes to wake a thread that waits on its connection.
class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;
    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void raise();
    // Clears a raised signal; true when it had been raised.
    bool consume();

private:
    int fd_;
};

// Events of one connection in arrival order. Events passed over while waiting for a particular
// one are either kept for next() (a thread that must see every event in order) or dropped.
class EventQueue {
public:
    enum class Others { Keep, Drop };
    EventQueue(xcb_connection_t* conn, Others others) : conn_(conn), others_(others) {}
    EventQueue(const Connection& conn, Others others) : EventQueue(conn.get(), others) {}

    struct Next {
        Event event;         // null at the deadline, on a wake-up or when the connection broke
        bool woken = false;  // the wake signal was raised
    };
    // The next event, a kept one first. Waits until the deadline (none: for ever) or the wake signal.
    Next next(std::optional<Deadline> deadline, WakeSignal* wake = nullptr);
    // The first event the predicate accepts; null at the deadline or when the connection broke.
    Event wait_for(const std::function<bool(const xcb_generic_event_t&)>& pred, Deadline deadline);

private:
    // Reads one event from the connection, waiting until the deadline.
    Event read(std::optional<Deadline> deadline, WakeSignal* wake, bool& woken);

    xcb_connection_t* conn_;
    Others others_;
    std::deque<Event> kept_;
};

// Waits until an event satisfies the predicate or the deadline passes; other events are dropped.
Event wait_for_event(xcb_connection_t* c, const std::function<bool(const xcb_generic_event_t&)>& pred,
                     Deadline deadline);
// The next event if one arrives before the deadline.
Event next_event(xcb_connection_t* c, Deadline deadline);

// The server's current time, read from a property change on the connection's own window. Events that
// arrive meanwhile stay in (or leave) the queue as the queue keeps them.
std::optional<xcb_timestamp_t> server_time(const Connection& conn, EventQueue& events, Deadline deadline);

// A property of any type as raw bytes with its type and format, read whole; none when the window lacks
// it or it is larger than max_bytes.
struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    uint8_t format = 0;
    std::vector<uint8_t> bytes;
    // The value as 32-bit items (format 32 properties: CARDINAL, WINDOW, ATOM).
    std::vector<uint32_t> items32() const;
};
std::optional<Property> get_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                     size_t max_bytes = size_t{1} << 18);

// Sends the request's check and turns an error into its text.
OsStatus check(xcb_connection_t* c, xcb_void_cookie_t cookie);
// Waits until the server has handled every request sent so far.
OsStatus round_trip(xcb_connection_t* c);

}  // namespace vornic::x11
