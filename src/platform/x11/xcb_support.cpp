#include "xcb_support.hpp"

#include "xcb_connect.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace vornic::x11 {
namespace {

// Indexed by the protocol's error code, so the order must not change: code 3 is BadWindow. Code 0
// is no error and only fills its slot.
constexpr std::array<std::string_view, 18> kCoreErrors = {
    "",          "BadRequest", "BadValue",    "BadWindow",   "BadPixmap", "BadAtom",
    "BadCursor", "BadFont",    "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",
    "BadColor",  "BadGC",      "BadIDChoice", "BadName",     "BadLength", "BadImplementation"};

std::string display_label(const std::string& display) {
    if (!display.empty()) return display;
    const char* env = std::getenv("DISPLAY");
    return env && *env ? env : "(DISPLAY is not set)";
}

std::string connection_error(int code, const std::string& display) {
    switch (code) {
        case XCB_CONN_ERROR: return "the connection to the X server " + display_label(display) + " failed";
        case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "the X server lacks an extension that was used";
        case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory talking to the X server";
        case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "a request exceeded the X server's maximum length";
        case XCB_CONN_CLOSED_PARSE_ERR: return "the display name " + display_label(display) + " is not valid";
        case XCB_CONN_CLOSED_INVALID_SCREEN: return "the X server " + display_label(display) + " has no such screen";
        default: return "the connection to the X server failed (xcb error " + std::to_string(code) + ")";
    }
}

// Why a connection could not be opened: a server that is not there, or one of the reasons above.
std::string open_error(int code, const std::string& display) {
    if (code == XCB_CONN_ERROR)
        return "cannot connect to the X server " + display_label(display) + " (xcb error " + std::to_string(code) + ")";
    return connection_error(code, display);
}

}  // namespace

// Error 3 on request 2 with minor code 0 reads "BadWindow (request 2.0)". Codes from 18 up have no
// name in the table and appear as a number, such as "X error 128".
std::string error_text(const xcb_generic_error_t& e) {
    std::string name = e.error_code < kCoreErrors.size() && e.error_code > 0
                           ? std::string(kCoreErrors[e.error_code])
                           : "X error " + std::to_string(e.error_code);
    return name + " (request " + std::to_string(e.major_code) + "." + std::to_string(e.minor_code) + ")";
}

OsResult<std::unique_ptr<Connection>> Connection::open(const std::string& display) {
    int screen_number = 0;
    xcb_connection_t* conn = connect_one_at_a_time(display, &screen_number);
    if (int err = xcb_connection_has_error(conn)) {
        xcb_disconnect(conn);
        return os_error(open_error(err, display));
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screen_number && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(conn);
        return os_error(connection_error(XCB_CONN_CLOSED_INVALID_SCREEN, display));
    }
    std::unique_ptr<Connection> c(new Connection(conn, it.data, display));

    c->own_window_ = xcb_generate_id(conn);
    const uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, c->own_window_, c->root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      values);
    // Interning waits for its reply, so the window exists once this returns.
    c->timestamp_property_ = c->atom("_VORNIC_TIMESTAMP");
    if (c->broken() || c->timestamp_property_ == XCB_ATOM_NONE) return os_error(c->broken_text());
    return c;
}

Connection::Connection(xcb_connection_t* conn, xcb_screen_t* screen, std::string display)
    : conn_(conn), screen_(screen), display_(std::move(display)) {}

// Closing the connection makes the server destroy own_window_ as well, so it needs no request of
// its own.
Connection::~Connection() { xcb_disconnect(conn_); }

std::string Connection::broken_text() const { return connection_error(xcb_connection_has_error(conn_), display_); }

std::vector<xcb_atom_t> Connection::atoms(std::span<const std::string_view> names) const {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (auto name : names)
        cookies.push_back(xcb_intern_atom(conn_, 0, static_cast<uint16_t>(name.size()), name.data()));
    std::vector<xcb_atom_t> out;
    out.reserve(names.size());
    for (auto cookie : cookies) {
        Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(conn_, cookie, nullptr));
        out.push_back(reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE});
    }
    return out;
}

xcb_atom_t Connection::atom(std::string_view name) const {
    return atoms(std::span<const std::string_view>(&name, 1)).front();
}

xcb_window_t Connection::create_window(uint32_t event_mask) const {
    const xcb_window_t window = xcb_generate_id(conn_);
    xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window, root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &event_mask);
    return window;
}

size_t Connection::max_property_bytes() const {
    // The request length counts 4-byte units; ChangeProperty's own fields take 24 bytes of it.
    const size_t request_bytes = size_t{xcb_get_maximum_request_length(conn_)} * 4;
    return request_bytes > 64 ? request_bytes - 64 : 0;
}

// The pointer belongs to this object and is valid until a later call replaces the connection, so
// callers fetch it anew each time. reopened_ speaks of the latest call only: when set, windows and
// event selections made on an earlier connection are gone.
OsResult<Connection*> LazyConnection::get() {
    reopened_ = false;
    if (conn_ && !conn_->broken()) return conn_.get();
    // The broken connection is closed before a new one is tried. If opening fails, conn_ stays
    // empty and the next call tries again.
    conn_.reset();
    auto c = Connection::open(display_);
    if (!c) return os_error(c.error());
    conn_ = std::move(*c);
    reopened_ = true;
    return conn_.get();
}

WakeSignal::WakeSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeSignal::~WakeSignal() {
    if (fd_ >= 0) ::close(fd_);
}

void WakeSignal::raise() {
    const uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(fd_, &one, sizeof one);
}

bool WakeSignal::consume() {
    uint64_t value = 0;
    return ::read(fd_, &value, sizeof value) == sizeof value && value != 0;
}

Event EventQueue::read(std::optional<Deadline> deadline, WakeSignal* wake, bool& woken) {
    for (;;) {
        if (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) return Event(ev);
        if (xcb_connection_has_error(conn_)) return {};
        xcb_flush(conn_);
        int timeout_ms = -1;
        if (deadline) {
            const auto left = *deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) return {};
            timeout_ms = static_cast<int>(
                std::min<int64_t>(std::chrono::ceil<std::chrono::milliseconds>(left).count(), int64_t{1} << 30));
        }
        // Another thread may read the socket for its reply and queue our event; poll then times out and
        // the queue is looked at once more above.
        pollfd fds[2] = {{xcb_get_file_descriptor(conn_), POLLIN, 0}, {wake ? wake->fd() : -1, POLLIN, 0}};
        const int n = ::poll(fds, wake ? 2 : 1, timeout_ms);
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

Event EventQueue::wait_for(const std::function<bool(const xcb_generic_event_t&)>& pred, Deadline deadline) {
    auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const Event& ev) { return pred(*ev); });
    if (kept != kept_.end()) {
        Event ev = std::move(*kept);
        kept_.erase(kept);
        return ev;
    }
    for (;;) {
        bool woken = false;
        Event ev = read(deadline, nullptr, woken);
        if (!ev || pred(*ev)) return ev;
        if (others_ == Others::Keep) kept_.push_back(std::move(ev));
    }
}

Event wait_for_event(xcb_connection_t* c, const std::function<bool(const xcb_generic_event_t&)>& pred,
                     Deadline deadline) {
    return EventQueue(c, EventQueue::Others::Drop).wait_for(pred, deadline);
}

Event next_event(xcb_connection_t* c, Deadline deadline) {
    return EventQueue(c, EventQueue::Others::Drop).next(deadline).event;
}

std::optional<xcb_timestamp_t> server_time(const Connection& conn, EventQueue& events, Deadline deadline) {
    // Appending nothing to a property still makes the server report the change, with its time.
    const xcb_window_t window = conn.own_window();
    const xcb_atom_t property = conn.timestamp_property();
    xcb_change_property(conn.get(), XCB_PROP_MODE_APPEND, window, property, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(conn.get());
    Event e = events.wait_for(
        [&](const xcb_generic_event_t& ev) {
            if (event_type(ev) != XCB_PROPERTY_NOTIFY) return false;
            auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
            return p.window == window && p.atom == property;
        },
        deadline);
    if (!e) return std::nullopt;
    return reinterpret_cast<const xcb_property_notify_event_t*>(e.get())->time;
}

// Any format other than 32 gives an empty list, so callers need only check the size. An incomplete
// last item is dropped: 10 bytes give 2 items.
std::vector<uint32_t> Property::items32() const {
    std::vector<uint32_t> out(format == 32 ? bytes.size() / 4 : 0);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

std::optional<Property> get_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, size_t max_bytes) {
    const auto units = static_cast<uint32_t>(std::min<size_t>(max_bytes / 4 + 1, UINT32_MAX));
    Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, units), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->bytes_after > 0) return std::nullopt;
    const auto* data = static_cast<const uint8_t*>(xcb_get_property_value(reply.get()));
    const auto length = static_cast<size_t>(xcb_get_property_value_length(reply.get()));
    if (length > max_bytes) return std::nullopt;
    return Property{reply->type, reply->format, std::vector<uint8_t>(data, data + length)};
}

// For cookies of checked requests. Waits until the server has handled the request, so a success
// means it was carried out.
OsStatus check(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    Error err(xcb_request_check(c, cookie));
    if (err) return os_error(error_text(*err));
    // A lost connection also yields no error object and would otherwise pass for success.
    if (xcb_connection_has_error(c)) return os_error("the connection to the X server was lost");
    return {};
}

OsStatus round_trip(xcb_connection_t* c) {
    // The focus itself is of no interest; the request is merely a small one that has a reply. The
    // server handles a connection's requests in order, so the reply shows that the earlier ones
    // are done.
    Owned<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!reply) return os_error("the connection to the X server was lost");
    return {};
}

}  // namespace vornic::x11
