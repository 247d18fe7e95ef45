#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/app_error.hpp"
#include "clipboard_atoms.hpp"
#include "xcb_support.hpp"

namespace vornic::x11 {

// One format of what the program puts on the clipboard: the target's name (also the data's type)
// and its bytes, shared with transfers that are still running.
struct OfferedFormat {
    std::string target;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};
using Offer = std::vector<OfferedFormat>;

// Tells the requestor where its answer is: the property, or none when the request is refused.
void notify_requestor(xcb_connection_t* c, const xcb_selection_request_event_t& request, xcb_atom_t property);

// Owns a selection (CLIPBOARD unless told otherwise) for one connection and answers requestors: TARGETS, TIMESTAMP and
// the offered formats, large ones incrementally (INCR) in parts the server accepts. Every transfer runs on its own: a
// requestor that goes away or stops reading is dropped without holding up the others.
class SelectionOwner {
public:
    // Several owners may share a connection: each answers only the requests made of its own window.
    SelectionOwner(Connection& conn, EventQueue& events, const ClipboardAtoms& atoms,
                   xcb_atom_t selection = XCB_ATOM_NONE);
    ~SelectionOwner();
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;

    // Takes the selection with a fresh server timestamp and keeps the offer; succeeds once the server
    // names this owner's window as the owner. The old offer is gone either way.
    Status take(Offer offer);
    // Answers a selection request, a loss of ownership, or a step of a running transfer.
    void handle(const xcb_generic_event_t& event);
    // When the oldest silent transfer must be given up.
    std::optional<Deadline> next_deadline() const;
    void drop_stalled_transfers();

    bool owns() const { return !formats_.empty(); }
    size_t running_transfers() const { return transfers_.size(); }

    // Data larger than this goes incrementally; a transfer silent for this long is given up.
    static constexpr size_t kMaxPartBytes = size_t{256} << 10;
    static constexpr std::chrono::seconds kTransferTimeout{5};

private:
    struct Format {
        xcb_atom_t target;
        std::shared_ptr<const std::vector<uint8_t>> bytes;
    };
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        size_t sent = 0;
        Deadline deadline;
    };

    void answer(const xcb_selection_request_event_t& request);
    bool put(const xcb_selection_request_event_t& request, xcb_atom_t property);
    void start_transfer(xcb_window_t requestor, xcb_atom_t property, const Format& format);
    void continue_transfer(xcb_window_t requestor, xcb_atom_t property);
    void forget_window(xcb_window_t window);
    void stop_watching(xcb_window_t requestor);

    Connection& conn_;
    EventQueue& events_;
    const ClipboardAtoms& atoms_;
    xcb_atom_t selection_;
    xcb_window_t window_;
    size_t part_bytes_;
    std::vector<Format> formats_;  // empty while another client owns the selection
    xcb_timestamp_t acquired_ = XCB_CURRENT_TIME;
    std::vector<Transfer> transfers_;
};

}  // namespace vornic::x11
