#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "xcb_support.hpp"

namespace vornic::x11 {

// One CLIPBOARD content in the terms the server gives each change: the owner window and the server
// time at which it took the selection. A new owner, or the same owner taking it again, is a new stamp.
inline uint64_t selection_change_stamp(xcb_window_t owner, xcb_timestamp_t time) {
    return uint64_t{owner} << 32 | time;
}

// Hears every change of the CLIPBOARD owner (XFixes) on a connection of its own, so that a read can
// be tied to the change whose privacy was judged. Created before the watcher starts, it hears of
// every change the watcher hears of.
class SelectionChanges {
public:
    explicit SelectionChanges(std::string display);
    ~SelectionChanges();

    // The stamp of the newest change, after a round trip: every change the server made before this
    // call is counted. None when the server cannot be reached or no change was seen since the
    // connection was opened.
    std::optional<uint64_t> current();

    // How many changes the connection has heard of so far (as of the last current()). Two owners can
    // carry one stamp (a window id the server gave out again, within one millisecond); the count still
    // tells their changes apart.
    uint64_t heard() const { return heard_; }

private:
    bool open();

    std::string display_;
    std::mutex mutex_;
    std::unique_ptr<Connection> conn_;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
    uint8_t notify_code_ = 0;
    std::optional<uint64_t> latest_;
    uint64_t heard_ = 0;
};

}  // namespace vornic::x11
