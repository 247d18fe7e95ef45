#include "selection_requestor.hpp"

#include <algorithm>
#include <cstring>

namespace vornic::x11 {
namespace {

Deadline after(std::chrono::milliseconds ms) { return std::chrono::steady_clock::now() + ms; }

// 1 MiB, the most that is reserved on the strength of an announced size alone.
constexpr size_t kReservedUpFront = size_t{1} << 20;

}  // namespace

SelectionRequestor::SelectionRequestor(Connection& conn, EventQueue& events, const ClipboardAtoms& atoms)
    : conn_(conn), events_(events), atoms_(atoms), window_(conn.create_window(XCB_EVENT_MASK_PROPERTY_CHANGE)) {}

SelectionRequestor::~SelectionRequestor() {
    xcb_destroy_window(conn_.get(), window_);
    xcb_flush(conn_.get());
}

std::expected<SelectionData, ConvertFailure> SelectionRequestor::convert(xcb_atom_t selection, xcb_atom_t target,
                                                                         const ConvertLimits& limits) {
    if (conn_.broken()) return std::unexpected(ConvertFailure::Connection);
    xcb_connection_t* c = conn_.get();
    xcb_delete_property(c, window_, atoms_.transfer_property);
    xcb_convert_selection(c, window_, selection, target, atoms_.transfer_property, XCB_CURRENT_TIME);
    xcb_flush(c);

    const xcb_window_t window = window_;
    Event ev = events_.wait_for(
        [&](const xcb_generic_event_t& e) {
            if (event_type(e) != XCB_SELECTION_NOTIFY) return false;
            const auto& n = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
            return n.requestor == window && n.selection == selection && n.target == target;
        },
        after(limits.answer_timeout));
    if (!ev) return give_up(conn_.broken() ? ConvertFailure::Connection : ConvertFailure::Timeout);
    if (reinterpret_cast<const xcb_selection_notify_event_t*>(ev.get())->property == XCB_ATOM_NONE)
        return std::unexpected(ConvertFailure::Refused);

    auto reply = take_property(limits.max_bytes);
    if (!reply) return give_up(ConvertFailure::Connection);
    if (reply->type == XCB_ATOM_NONE) return std::unexpected(ConvertFailure::Refused);
    const auto* value = static_cast<const uint8_t*>(xcb_get_property_value(reply.get()));
    const auto length = static_cast<size_t>(xcb_get_property_value_length(reply.get()));
    if (reply->type == atoms_.incr) {
        // The value is a lower bound of the size; reading it deleted the property, which tells the
        // owner to send the first part.
        uint32_t announced = 0;
        if (length >= 4) std::memcpy(&announced, value, 4);
        return receive_incremental(announced, limits);
    }
    if (reply->bytes_after > 0 || length > limits.max_bytes) {
        xcb_delete_property(c, window_, atoms_.transfer_property);
        return std::unexpected(ConvertFailure::TooLarge);
    }
    return SelectionData{reply->type, reply->format, std::vector<uint8_t>(value, value + length)};
}

std::expected<SelectionData, ConvertFailure> SelectionRequestor::receive_incremental(size_t announced,
                                                                                     const ConvertLimits& limits) {
    if (announced > limits.max_bytes) return give_up(ConvertFailure::TooLarge);
    SelectionData out;
    // The announced size is only the owner's word: room for the first parts is made up front, the rest
    // as the data arrives.
    out.bytes.reserve(std::min<size_t>(announced, kReservedUpFront));
    const xcb_window_t window = window_;
    const xcb_atom_t property = atoms_.transfer_property;
    const Deadline transfer_deadline = after(limits.transfer_timeout);
    for (;;) {
        // Each part restarts the answer deadline, so a slow transfer may go on and a stalled one may not,
        // but the whole transfer ends at its own deadline.
        if (std::chrono::steady_clock::now() >= transfer_deadline) return give_up(ConvertFailure::TooSlow);
        const Deadline part_deadline = after(limits.answer_timeout);
        Event ev = events_.wait_for(
            [&](const xcb_generic_event_t& e) {
                if (event_type(e) != XCB_PROPERTY_NOTIFY) return false;
                const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
                return p.window == window && p.atom == property && p.state == XCB_PROPERTY_NEW_VALUE;
            },
            std::min(part_deadline, transfer_deadline));
        if (!ev) {
            if (conn_.broken()) return give_up(ConvertFailure::Connection);
            return give_up(std::chrono::steady_clock::now() >= transfer_deadline ? ConvertFailure::TooSlow
                                                                                 : ConvertFailure::Timeout);
        }
        auto reply = take_property(limits.max_bytes - out.bytes.size());
        if (!reply) return give_up(ConvertFailure::Connection);
        // A notice of a value that is already gone (an earlier one, read with its predecessor).
        if (reply->type == XCB_ATOM_NONE) continue;
        const auto length = static_cast<size_t>(xcb_get_property_value_length(reply.get()));
        if (reply->bytes_after > 0 || length > limits.max_bytes - out.bytes.size())
            return give_up(ConvertFailure::TooLarge);
        if (length == 0) {
            if (out.type == XCB_ATOM_NONE) out.type = reply->type;
            return out;
        }
        const auto* value = static_cast<const uint8_t*>(xcb_get_property_value(reply.get()));
        out.bytes.insert(out.bytes.end(), value, value + length);
        out.type = reply->type;
        out.format = reply->format;
    }
}

// Returns the reason already wrapped, so callers can return the result directly. The new window
// needs the same event mask, or later incremental transfers would see no parts.
std::expected<SelectionData, ConvertFailure> SelectionRequestor::give_up(ConvertFailure why) {
    // Whatever the owner still sends goes to a window that no longer exists.
    xcb_destroy_window(conn_.get(), window_);
    window_ = conn_.create_window(XCB_EVENT_MASK_PROPERTY_CHANGE);
    xcb_flush(conn_.get());
    return std::unexpected(why);
}

Owned<xcb_get_property_reply_t> SelectionRequestor::take_property(size_t max_bytes) {
    const auto units = static_cast<uint32_t>(std::min<size_t>(max_bytes / 4 + 1, UINT32_MAX));
    xcb_connection_t* c = conn_.get();
    return Owned<xcb_get_property_reply_t>(xcb_get_property_reply(
        c, xcb_get_property(c, 1, window_, atoms_.transfer_property, XCB_GET_PROPERTY_TYPE_ANY, 0, units), nullptr));
}

// Data that is not in 32-bit units gives an empty list, and bytes beyond the last whole atom are
// dropped: 10 bytes give 2 atoms.
std::vector<xcb_atom_t> atoms_of(const SelectionData& data) {
    std::vector<xcb_atom_t> atoms;
    if (data.format != 32) return atoms;
    atoms.resize(data.bytes.size() / 4);
    std::memcpy(atoms.data(), data.bytes.data(), atoms.size() * 4);
    return atoms;
}

}  // namespace vornic::x11
