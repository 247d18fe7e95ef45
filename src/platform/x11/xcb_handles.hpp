#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornic::x11 {

using Deadline = std::chrono::steady_clock::time_point;

// Replies and events come from malloc; each one is freed by its owner.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;
using XcbEvent = XcbPtr<xcb_generic_event_t>;

// The event code without the bit that marks events sent by another client.
inline uint8_t event_code(const xcb_generic_event_t& ev) { return ev.response_type & 0x7f; }

// One connection to an X server with its default screen. Closed when destroyed.
class XcbConnection {
public:
    // An empty display name means the one DISPLAY names.
    static std::expected<std::unique_ptr<XcbConnection>, std::string> open(const std::string& display);
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return conn_; }
    xcb_window_t root() const { return screen_->root; }
    bool broken() const { return xcb_connection_has_error(conn_) != 0; }

    // Interns every name in one round trip; XCB_ATOM_NONE where the server did not answer.
    std::vector<xcb_atom_t> intern(std::span<const std::string_view> names) const;
    xcb_atom_t intern(std::string_view name) const;

    // An unmapped 1x1 input-only window that reports the given events.
    xcb_window_t create_window(uint32_t event_mask) const;

    // The largest property, in bytes, that one ChangeProperty request can carry here.
    size_t max_property_bytes() const;

private:
    XcbConnection(xcb_connection_t* conn, xcb_screen_t* screen) : conn_(conn), screen_(screen) {}
    xcb_connection_t* conn_;
    xcb_screen_t* screen_;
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
    EventQueue(XcbConnection& conn, Others others) : conn_(conn), others_(others) {}

    struct Next {
        XcbEvent event;      // null at the deadline, on a wake-up or when the connection broke
        bool woken = false;  // the wake signal was raised
    };
    // The next event, a kept one first. Waits until the deadline (none: for ever) or the wake signal.
    Next next(std::optional<Deadline> deadline, WakeSignal* wake = nullptr);
    // The first event the predicate accepts; null at the deadline or when the connection broke.
    XcbEvent wait_for(const std::function<bool(const xcb_generic_event_t&)>& pred, Deadline deadline);

private:
    // Reads one event from the connection, waiting until the deadline.
    XcbEvent read(std::optional<Deadline> deadline, WakeSignal* wake, bool& woken);

    XcbConnection& conn_;
    Others others_;
    std::deque<XcbEvent> kept_;
};

// The bytes of a window property, read whole; none when it is not set or does not fit in max_bytes.
struct PropertyValue {
    xcb_atom_t type = XCB_ATOM_NONE;
    uint8_t format = 0;
    std::vector<uint8_t> bytes;
};
std::optional<PropertyValue> read_property(const XcbConnection& conn, xcb_window_t window, xcb_atom_t property,
                                           size_t max_bytes = 1 << 16);

}  // namespace vornic::x11
