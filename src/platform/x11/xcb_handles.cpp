/*
 * Opens X connections, interns names, reads properties, and turns a connection's event stream into
 * a queue that can wait with a deadline. EventQueue::read() is the one place that takes events off
 * the connection; next() and wait_for() both look at the kept events before they call it. A
 * WakeSignal lets another thread end a wait in next(), since its descriptor is polled together
 * with the connection's.
 */
#include "xcb_handles.hpp"

#include "xcb_connect.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vornic::x11 {

std::expected<std::unique_ptr<XcbConnection>, std::string> XcbConnection::open(const std::string& display) {
    int screen_number = 0;
    xcb_connection_t* conn = connect_one_at_a_time(display, &screen_number);
    // xcb_connect reports failure through an error state, not a null pointer, and even a failed
    // connection has to be released with xcb_disconnect.
    if (int err = xcb_connection_has_error(conn)) {
        xcb_disconnect(conn);
        const std::string name = display.empty() ? "the DISPLAY" : display;
        return std::unexpected("cannot connect to the X server " + name + " (xcb error " + std::to_string(err) + ")");
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screen_number && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem == 0) {
        xcb_disconnect(conn);
        return std::unexpected(std::string("the X server has no screen ") + std::to_string(screen_number));
    }
    // The screen data lies inside the connection's setup block, so the pointer is valid just as
    // long as the connection.
    return std::unique_ptr<XcbConnection>(new XcbConnection(conn, it.data));
}

XcbConnection::~XcbConnection() { xcb_disconnect(conn_); }

// All requests are sent before the first reply is awaited, so many names cost about as much as
// one. A failed name keeps its place in the result, which lets callers match atoms to names by
// index.
std::vector<xcb_atom_t> XcbConnection::intern(std::span<const std::string_view> names) const {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (auto name : names)
        cookies.push_back(xcb_intern_atom(conn_, 0, static_cast<uint16_t>(name.size()), name.data()));
    std::vector<xcb_atom_t> atoms;
    atoms.reserve(names.size());
    for (auto cookie : cookies) {
        XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(conn_, cookie, nullptr));
        atoms.push_back(reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE});
    }
    return atoms;
}

xcb_atom_t XcbConnection::intern(std::string_view name) const {
    return intern(std::span<const std::string_view>(&name, 1)).front();
}

// The request is unchecked and only buffered: the id is returned at once, and a failure would turn
// up later among the events, with code 0.
xcb_window_t XcbConnection::create_window(uint32_t event_mask) const {
    const xcb_window_t window = xcb_generate_id(conn_);
    xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window, root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &event_mask);
    return window;
}

size_t XcbConnection::max_property_bytes() const {
    // The request length counts 4-byte units; ChangeProperty's own fields take 24 bytes of it.
    const size_t request_bytes = size_t{xcb_get_maximum_request_length(conn_)} * 4;
    // The 64 bytes set aside cover those fields with room to spare: a limit of 65535 units is
    // 262140 bytes and leaves 262076.
    return request_bytes > 64 ? request_bytes - 64 : 0;
}

WakeSignal::WakeSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeSignal::~WakeSignal() {
    if (fd_ >= 0) ::close(fd_);
}

// Several raises before a consume() merge into one wake-up, because the eventfd adds them up. A
// write refused because the counter is full loses nothing, as the signal is then already raised.
void WakeSignal::raise() {
    const uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(fd_, &one, sizeof one);
}

// Reading resets the counter to zero. The descriptor does not block, so without a raised signal
// the read fails and the result is false.
bool WakeSignal::consume() {
    uint64_t value = 0;
    return ::read(fd_, &value, sizeof value) == sizeof value && value != 0;
}

// The queue is checked before sleeping because xcb may have taken events off the socket while it
// waited for a reply, and poll() would not see those. Queued events thus come before the wake
// signal, and are delivered even past the deadline.
XcbEvent EventQueue::read(std::optional<Deadline> deadline, WakeSignal* wake, bool& woken) {
    xcb_connection_t* c = conn_.get();
    for (;;) {
        if (xcb_generic_event_t* ev = xcb_poll_for_event(c)) return XcbEvent(ev);
        if (conn_.broken()) return {};
        xcb_flush(c);
        int timeout_ms = -1;
        if (deadline) {
            const auto left = *deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) return {};
            // Rounded up: 0.4 ms left becomes 1. Rounding down would give 0 and make the loop spin
            // until the deadline.
            timeout_ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        }
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wake ? wake->fd() : -1, POLLIN, 0}};
        const int n = ::poll(fds, wake ? 2 : 1, timeout_ms);
        // An interrupted poll goes round again with the remaining time worked out anew.
        if (n < 0 && errno != EINTR) return {};
        if (wake && (fds[1].revents & POLLIN) && wake->consume()) {
            woken = true;
            return {};
        }
    }
}

EventQueue::Next EventQueue::next(std::optional<Deadline> deadline, WakeSignal* wake) {
    Next out;
    if (!kept_.empty()) {
        out.event = std::move(kept_.front());
        kept_.pop_front();
        return out;
    }
    out.event = read(deadline, wake, out.woken);
    return out;
}

// Searches the kept events first, oldest first; taking one out leaves the order of the rest
// unchanged.
XcbEvent EventQueue::wait_for(const std::function<bool(const xcb_generic_event_t&)>& pred, Deadline deadline) {
    auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const XcbEvent& ev) { return pred(*ev); });
    if (kept != kept_.end()) {
        XcbEvent ev = std::move(*kept);
        kept_.erase(kept);
        return ev;
    }
    for (;;) {
        bool woken = false;
        // No wake signal is passed, so one raised during this wait stays raised for the following
        // next().
        XcbEvent ev = read(deadline, nullptr, woken);
        if (!ev || pred(*ev)) return ev;
        if (others_ == Others::Keep) kept_.push_back(std::move(ev));
    }
}

std::optional<PropertyValue> read_property(const XcbConnection& conn, xcb_window_t window, xcb_atom_t property,
                                           size_t max_bytes) {
    // Asks for one unit more than the limit needs, so that an oversized property shows. With 65536
    // bytes allowed, 16385 units are read: a property of 65538 bytes arrives whole and fails the
    // length test, and one of 70000 leaves bytes_after above zero.
    const auto units = static_cast<uint32_t>(std::min<size_t>(max_bytes / 4 + 1, UINT32_MAX));
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        conn.get(), xcb_get_property(conn.get(), 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, units), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->bytes_after > 0) return std::nullopt;
    const auto* data = static_cast<const uint8_t*>(xcb_get_property_value(reply.get()));
    const auto length = static_cast<size_t>(xcb_get_property_value_length(reply.get()));
    if (length > max_bytes) return std::nullopt;
    return PropertyValue{reply->type, reply->format, std::vector<uint8_t>(data, data + length)};
}

}  // namespace vornic::x11
