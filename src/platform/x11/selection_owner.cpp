#include "selection_owner.hpp"

#include <algorithm>
#include <string_view>

#include "clipboard/clipboard_texts.hpp"

namespace vornic::x11 {
namespace {

constexpr std::chrono::seconds kServerAnswerTimeout{2};
// The core protocol's error code for a request naming a window that does not exist; handle() takes
// it as a sign that a requestor is gone.
constexpr uint8_t kBadWindow = 3;

}  // namespace

// Time, selection and target are copied from the request so the requestor can match the answer to
// it. The event is only queued here; the caller has to flush.
void notify_requestor(xcb_connection_t* c, const xcb_selection_request_event_t& request, xcb_atom_t property) {
    xcb_selection_notify_event_t ev{};
    ev.response_type = XCB_SELECTION_NOTIFY;
    ev.time = request.time;
    ev.requestor = request.requestor;
    ev.selection = request.selection;
    ev.target = request.target;
    ev.property = property;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever that client has selected.
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
}

SelectionOwner::SelectionOwner(Connection& conn, EventQueue& events, const ClipboardAtoms& atoms, xcb_atom_t selection)
    : conn_(conn),
      events_(events),
      atoms_(atoms),
      selection_(selection == XCB_ATOM_NONE ? atoms.clipboard : selection),
      window_(conn.create_window(XCB_EVENT_MASK_PROPERTY_CHANGE)),
      part_bytes_(std::clamp<size_t>(conn.max_property_bytes(), 1, kMaxPartBytes)) {}

// Destroying the window also makes the server give up any selection it owns. The flush is needed
// because no later request would push the destroy out.
SelectionOwner::~SelectionOwner() {
    xcb_destroy_window(conn_.get(), window_);
    xcb_flush(conn_.get());
}

Status SelectionOwner::take(Offer offer) {
    formats_.clear();
    std::vector<std::string_view> names;
    for (const auto& f : offer)
        names.push_back(f.target);
    const auto targets = conn_.atoms(names);
    for (size_t i = 0; i < offer.size(); ++i) {
        if (targets[i] == XCB_ATOM_NONE) return fail(clipboard_unknown_error("the X server did not name a format"));
        formats_.push_back({targets[i], std::move(offer[i].bytes)});
    }
    const auto time = x11::server_time(conn_, events_, std::chrono::steady_clock::now() + kServerAnswerTimeout);
    if (!time) {
        formats_.clear();
        return fail(clipboard_unknown_error("the X server did not answer"));
    }
    xcb_connection_t* c = conn_.get();
    xcb_set_selection_owner(c, window_, selection_, *time);
    Owned<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr));
    if (!owner) {
        formats_.clear();
        return fail(clipboard_unknown_error("the connection to the X server was lost"));
    }
    if (owner->owner != window_) {
        // Another client took the selection at a later time than ours.
        formats_.clear();
        return fail(AppError::clipboard_busy());
    }
    acquired_ = *time;
    return {};
}

void SelectionOwner::handle(const xcb_generic_event_t& event) {
    switch (event_type(event)) {
        case XCB_SELECTION_REQUEST: {
            const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(event);
            // A request made of another owner's window on this connection is that owner's to answer.
            if (request.owner == window_) answer(request);
            break;
        }
        case XCB_SELECTION_CLEAR: {
            const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
            // A clear from before our latest take belongs to an ownership we already gave up.
            if (clear.owner == window_ && clear.selection == selection_ && clear.time >= acquired_) formats_.clear();
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (p.state == XCB_PROPERTY_DELETE) continue_transfer(p.window, p.atom);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            forget_window(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
            break;
        case 0: {
            const auto& err = reinterpret_cast<const xcb_generic_error_t&>(event);
            if (err.error_code == kBadWindow) forget_window(err.resource_id);
            break;
        }
        default: break;
    }
}

void SelectionOwner::answer(const xcb_selection_request_event_t& request) {
    // Requestors from before the conventions name no property: the target's name stands in.
    const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
    const bool ours = !formats_.empty() && request.owner == window_ && request.selection == selection_ &&
                      (request.time == XCB_CURRENT_TIME || request.time >= acquired_);
    const bool answered = ours && put(request, property);
    notify_requestor(conn_.get(), request, answered ? property : xcb_atom_t{XCB_ATOM_NONE});
    xcb_flush(conn_.get());
}

// Returns false, with nothing written, when the target is not on offer. True means the property
// holds the answer or the start of an incremental one.
bool SelectionOwner::put(const xcb_selection_request_event_t& request, xcb_atom_t property) {
    xcb_connection_t* c = conn_.get();
    if (request.target == atoms_.targets) {
        std::vector<xcb_atom_t> list{atoms_.targets, atoms_.timestamp};
        for (const auto& f : formats_)
            list.push_back(f.target);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(list.size()), list.data());
        return true;
    }
    if (request.target == atoms_.timestamp) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER, 32, 1, &acquired_);
        return true;
    }
    // MULTIPLE is not offered and therefore refused like any unknown target.
    const auto format =
        std::find_if(formats_.begin(), formats_.end(), [&](const Format& f) { return f.target == request.target; });
    if (format == formats_.end()) return false;
    const auto& bytes = *format->bytes;
    // With part_bytes_ at its cap of 262144, a value of exactly that size still goes in one write
    // and one of 262145 bytes goes incrementally.
    if (bytes.size() <= part_bytes_) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, format->target, 8,
                            static_cast<uint32_t>(bytes.size()), bytes.data());
        return true;
    }
    start_transfer(request.requestor, property, *format);
    return true;
}

// Writes only the announcement. The first data part follows from continue_transfer() once the
// requestor has read and deleted it.
void SelectionOwner::start_transfer(xcb_window_t requestor, xcb_atom_t property, const Format& format) {
    xcb_connection_t* c = conn_.get();
    // A new request for the same property replaces the transfer that was using it.
    std::erase_if(transfers_, [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
    // The requestor deleting the property is our cue for each next part; its window going away ends the transfer.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Selected before the announcement is written, so the deletion that asks for the first part
    // cannot be missed. Event masks are kept per client, so the requestor's own selection is
    // unaffected.
    xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, &mask);
    // The property holds a 32-bit number, so larger sizes are capped; the protocol treats it as a
    // lower bound only.
    const auto announced = static_cast<uint32_t>(std::min<size_t>(format.bytes->size(), UINT32_MAX));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, atoms_.incr, 32, 1, &announced);
    transfers_.push_back(
        {requestor, property, format.target, format.bytes, 0, std::chrono::steady_clock::now() + kTransferTimeout});
}

// Sends one part per deletion. With parts of 262144, a value of 600000 bytes goes as 262144,
// 262144, 75712 and finally 0 bytes. Deletions that match no transfer are ignored.
void SelectionOwner::continue_transfer(xcb_window_t requestor, xcb_atom_t property) {
    auto t = std::find_if(transfers_.begin(), transfers_.end(),
                          [&](const Transfer& x) { return x.requestor == requestor && x.property == property; });
    if (t == transfers_.end()) return;
    xcb_connection_t* c = conn_.get();
    const auto& bytes = *t->bytes;
    // The last part is an empty one, after which the requestor has everything.
    const size_t n = std::min(part_bytes_, bytes.size() - t->sent);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, t->type, 8, static_cast<uint32_t>(n),
                        bytes.data() + t->sent);
    xcb_flush(c);
    if (n == 0) {
        // Erased before stop_watching(), which keeps the event mask as long as a transfer to the
        // window is still listed.
        transfers_.erase(t);
        stop_watching(requestor);
        return;
    }
    t->sent += n;
    t->deadline = std::chrono::steady_clock::now() + kTransferTimeout;
}

// The window is gone, so unlike the other endings there is no event mask to reset.
void SelectionOwner::forget_window(xcb_window_t window) {
    std::erase_if(transfers_, [&](const Transfer& t) { return t.requestor == window; });
}

// The mask belongs to the window, not to one property, so it is cleared only after the window's
// last transfer has ended.
void SelectionOwner::stop_watching(xcb_window_t requestor) {
    if (std::any_of(transfers_.begin(), transfers_.end(), [&](const Transfer& t) { return t.requestor == requestor; }))
        return;
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(conn_.get(), requestor, XCB_CW_EVENT_MASK, &none);
    xcb_flush(conn_.get());
}

// Gives no value when nothing is running. Each sent part moves its transfer's deadline, so the
// earliest is searched for afresh.
std::optional<Deadline> SelectionOwner::next_deadline() const {
    std::optional<Deadline> first;
    for (const auto& t : transfers_)
        if (!first || t.deadline < *first) first = t.deadline;
    return first;
}

void SelectionOwner::drop_stalled_transfers() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<xcb_window_t> dropped;
    std::erase_if(transfers_, [&](const Transfer& t) {
        // A deadline equal to now counts as passed, so waking exactly at next_deadline() drops
        // that transfer.
        if (t.deadline > now) return false;
        dropped.push_back(t.requestor);
        return true;
    });
    // Done after the erase because stop_watching() searches transfers_. A window listed twice
    // merely has its mask cleared twice.
    for (xcb_window_t w : dropped)
        stop_watching(w);
}

}  // namespace vornic::x11
