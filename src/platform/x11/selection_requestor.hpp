#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <vector>

#include "clipboard_atoms.hpp"
#include "xcb_support.hpp"

namespace vornic::x11 {

// What an owner handed over for one target.
struct SelectionData {
    xcb_atom_t type = XCB_ATOM_NONE;
    uint8_t format = 8;
    std::vector<uint8_t> bytes;
};

enum class ConvertFailure {
    Refused,     // no owner, or the owner has no such target
    Timeout,     // the owner did not answer, or an incremental transfer stalled
    TooSlow,     // an incremental transfer went on past the transfer deadline
    TooLarge,    // the data is larger than the caller accepts
    Connection,  // the connection to the server broke
};

struct ConvertLimits {
    // How long the owner may take to answer, and to send each next part of an incremental transfer.
    std::chrono::milliseconds answer_timeout{500};
    // How long a whole incremental transfer may take: an owner that trickles small parts, each in time,
    // cannot hold the reader for longer than this.
    std::chrono::milliseconds transfer_timeout{3000};
    size_t max_bytes = size_t{256} << 20;
};

// Asks selection owners for their data on a window of its own, including incremental (INCR)
// transfers. A conversion that is given up (late owner, stalled or oversized transfer) retires the
// window, so what the owner still sends to it cannot be taken for the answer to a later request.
class SelectionRequestor {
public:
    SelectionRequestor(Connection& conn, EventQueue& events, const ClipboardAtoms& atoms);
    ~SelectionRequestor();
    SelectionRequestor(const SelectionRequestor&) = delete;
    SelectionRequestor& operator=(const SelectionRequestor&) = delete;

    std::expected<SelectionData, ConvertFailure> convert(xcb_atom_t selection, xcb_atom_t target,
                                                         const ConvertLimits& limits);

private:
    std::expected<SelectionData, ConvertFailure> receive_incremental(size_t announced, const ConvertLimits& limits);
    std::expected<SelectionData, ConvertFailure> give_up(ConvertFailure why);
    Owned<xcb_get_property_reply_t> take_property(size_t max_bytes);

    Connection& conn_;
    EventQueue& events_;
    const ClipboardAtoms& atoms_;
    xcb_window_t window_;
};

// The atoms of a TARGETS answer.
std::vector<xcb_atom_t> atoms_of(const SelectionData& data);

}  // namespace vornic::x11
