#include "selection_changes.hpp"

#include <xcb/xfixes.h>

#include <utility>

namespace vornic::x11 {

SelectionChanges::SelectionChanges(std::string display) : display_(std::move(display)) {
    std::lock_guard lock(mutex_);
    open();
}

SelectionChanges::~SelectionChanges() = default;

bool SelectionChanges::open() {
    conn_.reset();
    latest_.reset();
    auto opened = Connection::open(display_);
    if (!opened) return false;
    xcb_connection_t* c = (*opened)->get();
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) return false;
    Owned<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    if (!version || version->major_version < 1) return false;
    const xcb_atom_t clipboard = (*opened)->atom("CLIPBOARD");
    if (clipboard == XCB_ATOM_NONE) return false;
    const xcb_window_t window = (*opened)->create_window(0);
    const uint32_t mask = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
    if (Owned<xcb_generic_error_t> err{
            xcb_request_check(c, xcb_xfixes_select_selection_input_checked(c, window, clipboard, mask))})
        return false;
    clipboard_ = clipboard;
    notify_code_ = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    conn_ = std::move(*opened);
    return true;
}

std::optional<uint64_t> SelectionChanges::current() {
    std::lock_guard lock(mutex_);
    // A connection opened now has heard of no change yet: it can tell nothing this time.
    if (!conn_ || conn_->broken()) {
        open();
        return std::nullopt;
    }
    xcb_connection_t* c = conn_->get();
    // The server sends the notifications of every change it made before this request ahead of the answer.
    Owned<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard_), nullptr));
    if (!owner) return std::nullopt;
    while (Event event{xcb_poll_for_event(c)}) {
        if (event_type(*event) != notify_code_) continue;
        const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(*event);
        if (notify.selection != clipboard_) continue;
        latest_ = selection_change_stamp(notify.owner, notify.selection_timestamp);
        ++heard_;
    }
    return latest_;
}

}  // namespace vornic::x11
