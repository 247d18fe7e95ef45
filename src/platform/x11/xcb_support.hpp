#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/os_result.hpp"

// Small helpers over xcb shared by the X11 services: owned replies and events, one connection per service,
// error texts, properties, and waiting for an event with a deadline.
namespace vornic::x11 {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// Replies, events and errors are malloc'ed by xcb and freed by their owner.
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;
using Event = Owned<xcb_generic_event_t>;
using Error = Owned<xcb_generic_error_t>;

using Clock = std::chrono::steady_clock;

inline uint8_t event_type(const xcb_generic_event_t& e) { return e.response_type & 0x7f; }

// "BadAccess (request 33.0)": the error's name and the request that caused it.
std::string error_text(const xcb_generic_error_t& e);

// One connection to the X server, with its default screen and a private 1x1 window of its own (for
// server timestamps and messages to itself).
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
    // The server closed the connection or it failed.
    bool broken() const { return xcb_connection_has_error(conn_) != 0; }
    std::string broken_text() const;

    xcb_atom_t atom(std::string_view name);
    // The server's current time, read from a property change on the own window.
    std::optional<xcb_timestamp_t> server_time(Clock::time_point deadline);

private:
    Connection(xcb_connection_t* conn, xcb_screen_t* screen, std::string display);
    xcb_connection_t* conn_;
    xcb_screen_t* screen_;
    std::string display_;
    xcb_window_t own_window_ = 0;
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

// A property of any type as raw bytes with its type and format; none when the window lacks it.
struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    uint8_t format = 0;
    std::vector<uint8_t> bytes;
    // The value as 32-bit items (format 32 properties: CARDINAL, WINDOW, ATOM).
    std::vector<uint32_t> items32() const;
};
std::optional<Property> get_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name);

// Waits until an event satisfies the predicate or the deadline passes; other events are dropped.
Event wait_for_event(xcb_connection_t* c, const std::function<bool(const xcb_generic_event_t&)>& pred,
                     Clock::time_point deadline);
// The next event if one arrives before the deadline.
Event next_event(xcb_connection_t* c, Clock::time_point deadline);

// Sends the request's check and turns an error into its text.
OsStatus check(xcb_connection_t* c, xcb_void_cookie_t cookie);
// Waits until the server has handled every request sent so far.
OsStatus round_trip(xcb_connection_t* c);

}  // namespace vornic::x11
