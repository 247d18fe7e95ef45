#include "x11_clipboard_watcher.hpp"

#include <xcb/xfixes.h>

#include <future>
#include <memory>
#include <system_error>
#include <utility>

#include "owner_application.hpp"
#include "posix_threads.hpp"
#include "selection_changes.hpp"
#include "selection_requestor.hpp"

namespace vornic::x11 {

X11ClipboardWatcher::X11ClipboardWatcher(Logger& log, WatcherOptions options)
    : log_(log), options_(std::move(options)) {}

X11ClipboardWatcher::~X11ClipboardWatcher() {
    std::lock_guard lock(mutex_);
    // Without a started thread there is nothing to join. The sink must not destroy the watcher,
    // since the join would then wait for its own thread.
    if (thread_.joinable()) {
        stop_.raise();
        thread_.join();
    }
}

OsStatus X11ClipboardWatcher::start(std::function<void(ClipboardEvent)> sink) {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) return os_error("the clipboard watcher is already running");
    if (!stop_.valid()) return os_error(std::string("cannot create the watcher's wake-up descriptor"));
    // Shared with the thread because start may stop waiting and return before the promise is set.
    auto ready = std::make_shared<std::promise<void>>();
    auto listening = ready->get_future();
    try {
        thread_ = std::thread([this, sink = std::move(sink), ready] {
            PosixThreads{}.name_current("clipboard-watcher");
            bool said = false;
            auto say_ready = [&] {
                // A promise can be set only once, and both watch and the end of the thread call
                // this.
                if (!std::exchange(said, true)) ready->set_value();
            };
            const std::string reason = watch(sink, say_ready);
            if (!reason.empty()) log_.error(log_target::platform_x11, "clipboard watcher stopped: {}", reason);
            // Releases start when watch returned before it was ready; the reason itself goes to
            // the log, not to start's caller.
            say_ready();
        });
    } catch (const std::system_error& e) {
        return os_error(e.code().message());
    }
    listening.wait_for(options_.ready_timeout);
    return {};
}

std::string X11ClipboardWatcher::watch(const std::function<void(ClipboardEvent)>& sink,
                                       const std::function<void()>& ready) {
    auto opened = Connection::open(options_.display);
    if (!opened) return opened.error();
    Connection& conn = **opened;
    xcb_connection_t* c = conn.get();

    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) return "the X server has no XFIXES extension";
    Owned<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    if (!version || version->major_version < 1) return "the X server's XFIXES extension does not report selections";

    const ClipboardAtoms atoms = ClipboardAtoms::intern(conn);
    if (atoms.clipboard == XCB_ATOM_NONE) return "the X server did not name the CLIPBOARD selection";
    const xcb_window_t window = conn.create_window(0);
    // Owner windows that go away or whose client closes empty the clipboard: changes as well.
    const uint32_t mask = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
    if (Owned<xcb_generic_error_t> err{
            xcb_request_check(c, xcb_xfixes_select_selection_input_checked(c, window, atoms.clipboard, mask))})
        return "the X server refused to report CLIPBOARD owners (X error " + std::to_string(err->error_code) + ")";

    EventQueue events(conn, EventQueue::Others::Keep);
    SelectionRequestor requestor(conn, events, atoms);
    const OwnerApplication owner_application(conn, atoms);
    const uint8_t notify_code = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    ready();
    for (;;) {
        auto next = events.next(std::nullopt, &stop_);
        if (next.woken) return {};
        if (!next.event) {
            if (conn.broken()) return "the connection to the X server was lost";
            continue;
        }
        if (event_type(*next.event) != notify_code) continue;
        const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(*next.event);
        if (notify.selection != atoms.clipboard) continue;
        ClipboardEvent event;
        event.change = selection_change_stamp(notify.owner, notify.selection_timestamp);
        if (notify.owner != XCB_WINDOW_NONE) {
            event.source = owner_application.of(notify.owner);
            event.window_class = owner_application.window_class(notify.owner);
            event.is_private = is_private_content(requestor, atoms, options_.privacy);
        }
        sink(std::move(event));
    }
}

}  // namespace vornic::x11
