/*
 * Opens an X connection with a small window of its own and offers the helpers around it: error
 * texts, property reads, server time, checked requests and event waits with a deadline.
 * LazyConnection opens the connection at first use and replaces it once it is broken. Waits run
 * from wait_for_event() through next_event(), which looks at xcb's queue before it sleeps on the
 * socket. Events that a wait passes over are discarded, so a connection suits one waiting purpose
 * at a time.
 */
#include "xcb_support.hpp"

#include "xcb_connect.hpp"

#include <poll.h>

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

// Whole milliseconds left, cut down: 0.4 ms counts as 0, which next_event() takes as expired. A
// deadline in the past also gives 0, and the upper bound, about twelve days, keeps the value
// within an int.
int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<int64_t>(left, 0, 1 << 30));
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
        return os_error(connection_error(err, display));
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screen_number && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(conn);
        return os_error(connection_error(XCB_CONN_CLOSED_INVALID_SCREEN, display));
    }
    // From here on the object owns the connection, so the early return below closes it too.
    std::unique_ptr<Connection> c(new Connection(conn, it.data, display));

    c->own_window_ = xcb_generate_id(conn);
    // The values must follow the order of the mask bits: override-redirect first, then the event
    // mask. The first keeps window managers away from the window; the second delivers the property
    // changes server_time() waits for.
    const uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, c->own_window_, c->root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      values);
    // Sends the buffered request and waits until the server has handled it. Only a lost connection
    // is reported here.
    if (auto r = round_trip(conn); !r) return os_error(r.error());
    return c;
}

Connection::Connection(xcb_connection_t* conn, xcb_screen_t* screen, std::string display)
    : conn_(conn), screen_(screen), display_(std::move(display)) {}

// Closing the connection makes the server destroy own_window_ as well, so it needs no request of
// its own.
Connection::~Connection() { xcb_disconnect(conn_); }

std::string Connection::broken_text() const { return connection_error(xcb_connection_has_error(conn_), display_); }

// Costs one round trip per call and creates the atom if the server does not know it yet. A failed
// request gives XCB_ATOM_NONE.
xcb_atom_t Connection::atom(std::string_view name) {
    Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, uint16_t(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<xcb_timestamp_t> Connection::server_time(Clock::time_point deadline) {
    // Appending nothing to a property still makes the server report the change, with its time.
    const xcb_atom_t prop = atom("_VORNIC_TIMESTAMP");
    xcb_change_property(conn_, XCB_PROP_MODE_APPEND, own_window_, prop, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(conn_);
    Event e = wait_for_event(
        conn_,
        [&](const xcb_generic_event_t& ev) {
            if (event_type(ev) != XCB_PROPERTY_NOTIFY) return false;
            auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
            return p.window == own_window_ && p.atom == prop;
        },
        deadline);
    // None after the deadline or on a broken connection; X11Input then uses XCB_CURRENT_TIME.
    if (!e) return std::nullopt;
    return reinterpret_cast<const xcb_property_notify_event_t*>(e.get())->time;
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

// Any format other than 32 gives an empty list, so callers need only check the size. An incomplete
// last item is dropped: 10 bytes give 2 items.
std::vector<uint32_t> Property::items32() const {
    std::vector<uint32_t> out(format == 32 ? bytes.size() / 4 : 0);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

// None means that the property is not set or the request failed; a property that is set but empty
// comes back with no bytes. The length argument counts 4-byte units, so at most 262144 bytes are
// returned.
std::optional<Property> get_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name) {
    // Root properties of interest are small; a quarter of a megabyte covers any of them.
    auto cookie = xcb_get_property(c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 65536);
    Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
    auto* data = static_cast<const uint8_t*>(xcb_get_property_value(reply.get()));
    Property p;
    p.type = reply->type;
    p.format = reply->format;
    p.bytes.assign(data, data + xcb_get_property_value_length(reply.get()));
    return p;
}

Event next_event(xcb_connection_t* c, Clock::time_point deadline) {
    for (;;) {
        // Looked at before the deadline, so an event already queued is returned even when the time
        // is up.
        if (xcb_generic_event_t* e = xcb_poll_for_event(c)) return Event(e);
        if (xcb_connection_has_error(c)) return nullptr;
        // Worked out anew in each round, so interruptions and unrelated socket traffic do not
        // lengthen the wait.
        int left = remaining_ms(deadline);
        if (left == 0) return nullptr;
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        // Another thread may read the socket for its reply and queue our event; poll then times out and
        // the queue is looked at once more above.
        if (poll(&p, 1, left) < 0 && errno != EINTR) return nullptr;
    }
}

Event wait_for_event(xcb_connection_t* c, const std::function<bool(const xcb_generic_event_t&)>& pred,
                     Clock::time_point deadline) {
    for (;;) {
        Event e = next_event(c, deadline);
        // The deadline covers the whole wait, not each event. An event the predicate refuses is
        // freed here and cannot be seen again.
        if (!e || pred(*e)) return e;
    }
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
