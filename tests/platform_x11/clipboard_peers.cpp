/*
 * Supplies the other side of the clipboard tests: a scripted CLIPBOARD owner served from its own
 * thread, a watcher for ownership changes, and helpers that run xclip or this same test program as
 * a separate process. take() claims the selection and then starts the thread, where serve() hands
 * each selection request to answer(), which passes data above the part size to
 * send_incrementally(). The process helpers return a program only once ownership is confirmed, by
 * an XFixes event for xclip and by a printed line for the peer. With VORNIC_CLIPBOARD_PEER set, a
 * static initializer turns the process into that peer, and the tests' main is never reached.
 */
#include "clipboard_peers.hpp"

#include <poll.h>

#include "selection_owner.hpp"

#include <unistd.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vornic::testing {

using x11::Connection;
using x11::Event;
using x11::EventQueue;
using x11::Owned;

namespace {

// Longest wait for the requestor to delete the property, counted anew for each part. When it runs
// out the transfer is dropped and the thread goes back to serving.
constexpr auto kPeerTimeout = std::chrono::seconds(2);

xcb_atom_t intern(const Connection& conn, const std::string& name) { return conn.atom(name); }

}  // namespace

// Returns null when the connection fails or the server does not name our window as owner
// afterwards. Everything the thread reads is filled in before it starts, so those members need no
// lock.
std::unique_ptr<ScriptedOwner> ScriptedOwner::take(const std::string& display, std::vector<OfferedTarget> targets,
                                                   ScriptedOwnerOptions options) {
    auto conn = Connection::open(display);
    if (!conn) return nullptr;
    std::unique_ptr<ScriptedOwner> owner(new ScriptedOwner());
    owner->conn_ = std::move(*conn);
    owner->events_ = std::make_unique<EventQueue>(*owner->conn_, EventQueue::Others::Keep);
    owner->targets_ = std::move(targets);
    owner->options_ = options;
    const auto& c = *owner->conn_;
    // The two atom lists run parallel to targets_, so one index in answer() reaches the name, the
    // type and the data of an offer.
    for (const auto& t : owner->targets_) {
        owner->target_atoms_.push_back(intern(c, t.name));
        owner->type_atoms_.push_back(intern(c, t.type.empty() ? t.name : t.type));
    }
    owner->clipboard_ = intern(c, "CLIPBOARD");
    owner->targets_atom_ = intern(c, "TARGETS");
    owner->incr_ = intern(c, "INCR");
    owner->window_ = c.create_window(0);
    if (!owner->options_.wm_class.empty())
        xcb_change_property(c.get(), XCB_PROP_MODE_REPLACE, owner->window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(owner->options_.wm_class.size()), owner->options_.wm_class.data());
    // The hook has to run while this is still the only thread of the owner: the peer forks in it,
    // and a fork carries over only the calling thread.
    if (owner->options_.before_taking) owner->options_.before_taking();
    xcb_set_selection_owner(c.get(), owner->window_, owner->clipboard_, XCB_CURRENT_TIME);
    // Setting the owner has no reply of its own. Asking for the owner sends the buffered request
    // and shows whether it took effect.
    Owned<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c.get(), xcb_get_selection_owner(c.get(), owner->clipboard_), nullptr));
    if (!reply || reply->owner != owner->window_) return nullptr;
    // The raw pointer stays valid because the destructor joins the thread before any member goes
    // away.
    owner->thread_ = std::thread([o = owner.get()] { o->serve(); });
    return owner;
}

ScriptedOwner::~ScriptedOwner() {
    // The signal ends the wait in serve() and the delay between two parts. A wait for the
    // requestor is not given the signal, so the join can take up to kPeerTimeout.
    stop_.raise();
    if (thread_.joinable()) thread_.join();
}

void ScriptedOwner::serve() {
    for (;;) {
        auto next = events_->next(std::nullopt, &stop_);
        if (next.woken || conn_->broken()) return;
        // Property events of a requestor's window can still arrive after its transfer has ended;
        // they are skipped here.
        if (!next.event || x11::event_type(*next.event) != XCB_SELECTION_REQUEST) continue;
        // Counted before the silent check, so requests_seen() includes unanswered requests as well
        // as those for TARGETS.
        ++requests_;
        if (!options_.silent) answer(reinterpret_cast<const xcb_selection_request_event_t&>(*next.event));
    }
}

void ScriptedOwner::answer(const xcb_selection_request_event_t& request) {
    xcb_connection_t* c = conn_->get();
    // Old requestors may name no property; by convention the target's atom then serves as the
    // property.
    const xcb_atom_t property = request.property ? request.property : request.target;
    // Stays none when no offer matches, which tells the requestor that the conversion was refused.
    xcb_atom_t answered = XCB_ATOM_NONE;
    if (request.target == targets_atom_) {
        std::vector<xcb_atom_t> list = target_atoms_;
        list.insert(list.begin(), targets_atom_);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                            uint32_t(list.size()), list.data());
        answered = property;
    }
    for (size_t i = 0; i < targets_.size(); ++i) {
        if (request.target != target_atoms_[i]) continue;
        const auto& t = targets_[i];
        // Only data strictly larger than a part is split: with parts of 4096, 4096 bytes go in one
        // property and 4097 incrementally.
        if (options_.part_bytes > 0 && t.bytes.size() > options_.part_bytes) {
            send_incrementally(request, property, t);
            return;
        }
        // The length counts units of the format, not bytes: 8 bytes at format 32 are 2 units.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, type_atoms_[i], t.format,
                            uint32_t(t.bytes.size() / (t.format / 8)), t.bytes.data());
        answered = property;
    }
    // The property must be written before this notification, since the requestor reads it as soon
    // as it is told.
    x11::notify_requestor(c, request, answered);
    xcb_flush(c);
}

bool ScriptedOwner::stopped_within(std::chrono::milliseconds wait) {
    pollfd fd{stop_.fd(), POLLIN, 0};
    // Polling does not consume the signal, so serve() still finds it raised afterwards. A timeout
    // returns 0 and so reads as false.
    return ::poll(&fd, 1, int(wait.count())) > 0;
}

// Follows the INCR protocol: announce a size, then write one part after each deletion of the
// property, with an empty part as the end. 10000 bytes in parts of 4096 go as 4096, 4096, 1808 and
// 0.
void ScriptedOwner::send_incrementally(const xcb_selection_request_event_t& request, xcb_atom_t property,
                                       const OfferedTarget& target) {
    xcb_connection_t* c = conn_->get();
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Has to come before the announcement, or the requestor could delete the property before its
    // events are selected, and the transfer would never start.
    xcb_change_window_attributes(c, request.requestor, XCB_CW_EVENT_MASK, &mask);
    const uint32_t announced = options_.announced_size.value_or(uint32_t(target.bytes.size()));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, incr_, 32, 1, &announced);
    x11::notify_requestor(c, request, property);
    xcb_flush(c);

    const xcb_atom_t type = intern(*conn_, target.type.empty() ? target.name : target.type);
    size_t sent = 0, parts = 0;
    for (;;) {
        // The requestor deleting the property asks for the next part; its window going away ends it all.
        Event deleted = events_->wait_for(
            [&](const xcb_generic_event_t& e) {
                if (x11::event_type(e) == XCB_DESTROY_NOTIFY)
                    return reinterpret_cast<const xcb_destroy_notify_event_t&>(e).window == request.requestor;
                if (x11::event_type(e) != XCB_PROPERTY_NOTIFY) return false;
                const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
                return p.window == request.requestor && p.atom == property && p.state == XCB_PROPERTY_DELETE;
            },
            std::chrono::steady_clock::now() + kPeerTimeout);
        if (!deleted || x11::event_type(*deleted) == XCB_DESTROY_NOTIFY) return;
        // Checked after the deletion, so the requestor has taken the last part and is waiting for
        // another that never comes.
        if (options_.stall_after_parts && parts == *options_.stall_after_parts) return;
        // Starting over before the size is computed keeps n above zero for data that is not empty,
        // so the end mark is never sent.
        if (options_.endless && sent == target.bytes.size()) sent = 0;
        if (parts > 0 && options_.part_delay.count() > 0 && stopped_within(options_.part_delay)) return;
        const size_t n = std::min(options_.part_bytes, target.bytes.size() - sent);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, type, 8, uint32_t(n),
                            target.bytes.data() + sent);
        xcb_flush(c);
        // The empty part just written is the end mark, so it must go out before the loop is left.
        if (n == 0) return;
        sent += n;
        ++parts;
    }
}

OwnerChanges::OwnerChanges(const std::string& display) {
    auto conn = Connection::open(display);
    // Leaves events_ null, which makes next_owner() return none at once.
    if (!conn) return;
    conn_ = std::move(*conn);
    events_ = std::make_unique<EventQueue>(*conn_, EventQueue::Others::Drop);
    xcb_connection_t* c = conn_->get();
    clipboard_ = conn_->atom("CLIPBOARD");
    const auto* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    // XFixes expects a client to negotiate the version before its other requests.
    Owned<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    // The server assigns the base number of an extension's events at run time, so the code cannot
    // be a constant.
    notify_code_ = uint8_t(ext->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    xcb_xfixes_select_selection_input(c, conn_->create_window(0), clipboard_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    // Round trip: the selection is watched before the constructor returns.
    Owned<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

std::optional<xcb_window_t> OwnerChanges::next_owner(Deadline deadline) {
    if (!events_) return std::nullopt;
    Event ev = events_->wait_for(
        [&](const xcb_generic_event_t& e) {
            return x11::event_type(e) == notify_code_ &&
                   reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(e).owner != XCB_WINDOW_NONE;
        },
        deadline);
    if (!ev) return std::nullopt;
    return reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(ev.get())->owner;
}

// Asks the server directly and consumes no event, so next_owner() is unaffected. It needs a
// connection that opened; a failed request reads as no owner.
xcb_window_t OwnerChanges::current_owner() const {
    xcb_connection_t* c = conn_->get();
    Owned<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard_), nullptr));
    return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

std::unique_ptr<BackgroundProgram> xclip_owner(const XSession& session, const std::string& target,
                                               std::string_view data) {
    // Watching has to begin before xclip is started, or its taking of the clipboard could go
    // unnoticed.
    OwnerChanges changes(session.display());
    // xclip tells of every request on its standard error; the tests' output is better without.
    auto program = session.spawn(
        {"sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null", "xclip", "-quiet", "-selection", "clipboard", "-t", target});
    if (!program) return nullptr;
    (*program)->write(std::string(data));
    (*program)->close_stdin();
    // xclip reads its input to the end before it takes the selection, so the input has to be
    // closed before this wait.
    if (!changes.next_owner(deadline_in(10s))) return nullptr;
    return std::move(*program);
}

std::optional<std::string> xclip_read(const XSession& session, const std::string& target) {
    auto result = session.run({"xclip", "-o", "-selection", "clipboard", "-t", target});
    if (!result.ok()) return std::nullopt;
    return result.out;
}

std::unique_ptr<BackgroundProgram> start_peer(const XSession& session, const std::string& program,
                                              const std::string& text, PeerForks forks, const std::string& wm_class) {
    std::vector<std::pair<std::string, std::string>> env{{"VORNIC_CLIPBOARD_PEER", text}};
    if (forks == PeerForks::OrphansItsConnection) env.emplace_back("VORNIC_CLIPBOARD_PEER_FORKS", "1");
    if (!wm_class.empty()) env.emplace_back("VORNIC_CLIPBOARD_PEER_CLASS", wm_class);
    auto peer = session.spawn({program}, env);
    if (!peer) return nullptr;
    // The peer prints this line after take() has succeeded, so the caller may rely on the
    // clipboard being owned.
    if (!(*peer)->wait_for_line([](const std::string& l) { return l == "owned"; }, deadline_in(10s))) return nullptr;
    return std::move(*peer);
}

namespace {

// The peer's whole life: own the selection, say so, stay until told to go.
[[noreturn]] void run_peer(const char* text) {
    const char* display = std::getenv("DISPLAY");
    ScriptedOwnerOptions options;
    if (const char* wm_class = std::getenv("VORNIC_CLIPBOARD_PEER_CLASS")) {
        // "instance/Class" in the variable; the property separates the two with NULs.
        std::string value = wm_class;
        // Only the first slash is replaced, and one NUL is added at the end: "a/B" becomes the
        // four bytes a, NUL, B, NUL.
        if (auto slash = value.find('/'); slash != std::string::npos) value[slash] = '\0';
        options.wm_class = value + '\0';
    }
    if (std::getenv("VORNIC_CLIPBOARD_PEER_FORKS")) {
        options.before_taking = [] {
            // The first process holds the only other end of the pipe: it reads as closed once that
            // process has ended.
            int ended[2];
            if (::pipe(ended) != 0) std::_Exit(3);
            const pid_t pid = ::fork();
            if (pid < 0) std::_Exit(3);
            // Leaves without running exit handlers or destructors; the child goes on with the
            // inherited connection.
            if (pid > 0) std::_Exit(0);
            ::close(ended[1]);
            // The child's own writing end has to be closed by now, or the pipe would never read as
            // ended. A read of 0 bytes is the end; anything else, or ten seconds without it, is a
            // failure.
            pollfd fd{ended[0], POLLIN, 0};
            char byte;
            if (::poll(&fd, 1, 10000) != 1 || ::read(ended[0], &byte, 1) != 0) std::_Exit(4);
            ::close(ended[0]);
        };
    }
    auto owner = ScriptedOwner::take(display ? display : "", {{"UTF8_STRING", bytes_of(text)}}, options);
    if (!owner) std::_Exit(2);
    std::puts("owned");
    // Standard output into a pipe is buffered, so without the flush start_peer() would wait in
    // vain.
    std::fflush(stdout);
    char buf[64];
    while (::read(0, buf, sizeof buf) > 0) {
    }
    // _Exit runs no destructors, so the owner is ended by hand, which stops and joins its thread.
    owner.reset();
    std::_Exit(0);
}

// Runs before the tests' main: the test program doubles as the peer process.
[[maybe_unused]] const bool kPeerChecked = [] {
    if (const char* text = std::getenv("VORNIC_CLIPBOARD_PEER")) run_peer(text);
    return true;
}();

}  // namespace

}  // namespace vornic::testing
