#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "x_session.hpp"
#include "xcb_support.hpp"

// The other applications of the clipboard tests: xclip, and owners written here for what xclip
// cannot do (several targets at once, 32-bit data, owners that stall or never answer).
namespace vornic::testing {

inline std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }
inline std::string string_of(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

struct OfferedTarget {
    std::string name;
    std::vector<uint8_t> bytes;
    uint8_t format = 8;  // 32: the bytes hold native 32-bit values
    std::string type;    // empty: the target's name
};

struct ScriptedOwnerOptions {
    bool silent = false;  // takes the selection and never answers a request
    // Data larger than this goes incrementally in parts of this size; 0: always in one property.
    size_t part_bytes = 0;
    std::optional<size_t> stall_after_parts;  // stops sending after this many parts
    bool endless = false;                     // sends parts for ever
    std::chrono::milliseconds part_delay{0};  // waits this long before each part after the first
    std::optional<uint32_t> announced_size;   // the size the INCR property names, when not the real one
    // Runs once connected, before the selection is taken (the owner has no thread yet).
    std::function<void()> before_taking;
    std::string wm_class;  // set on the owner's window when not empty: instance, NUL, class, NUL
};

// Owns CLIPBOARD from a thread and connection of its own until destroyed; it stays alive after another
// client takes the selection, so its window remains for whoever asks about it.
class ScriptedOwner {
public:
    static std::unique_ptr<ScriptedOwner> take(const std::string& display, std::vector<OfferedTarget> targets,
                                               ScriptedOwnerOptions options = {});
    ~ScriptedOwner();
    xcb_window_t window() const { return window_; }
    int requests_seen() const { return requests_.load(); }

private:
    ScriptedOwner() = default;
    void serve();
    void answer(const xcb_selection_request_event_t& request);
    void send_incrementally(const xcb_selection_request_event_t& request, xcb_atom_t property,
                            const OfferedTarget& target);
    // Waits, unless the owner is being destroyed; true when it is.
    bool stopped_within(std::chrono::milliseconds wait);

    std::unique_ptr<x11::Connection> conn_;
    std::unique_ptr<x11::EventQueue> events_;
    x11::WakeSignal stop_;
    std::vector<OfferedTarget> targets_;
    std::vector<xcb_atom_t> target_atoms_, type_atoms_;
    xcb_atom_t clipboard_ = 0, targets_atom_ = 0, incr_ = 0;
    ScriptedOwnerOptions options_;
    xcb_window_t window_ = 0;
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// Reports changes of the CLIPBOARD owner (XFixes) on a connection of its own, from its creation on.
class OwnerChanges {
public:
    explicit OwnerChanges(const std::string& display);
    // Waits for the next change to an owner other than none; that owner, or none at the deadline.
    std::optional<xcb_window_t> next_owner(Deadline deadline);
    xcb_window_t current_owner() const;

private:
    std::unique_ptr<x11::Connection> conn_;
    std::unique_ptr<x11::EventQueue> events_;
    xcb_atom_t clipboard_ = 0;
    uint8_t notify_code_ = 0;
};

// `xclip -quiet` owning CLIPBOARD with the data as the one target; running once it owns it.
std::unique_ptr<BackgroundProgram> xclip_owner(const XSession& session, const std::string& target,
                                               std::string_view data);
// What `xclip -o` gets for the target; none when it fails.
std::optional<std::string> xclip_read(const XSession& session, const std::string& target);

// The peer process of the tests: this test program started with VORNIC_CLIPBOARD_PEER set (the text
// it offers). It owns CLIPBOARD, prints "owned", and stays until its standard input closes.
// An orphaning peer connects, forks, and its first process ends before the second one takes the
// selection on the inherited connection: the process the server knows for the owner is gone, for sure.
enum class PeerForks { No, OrphansItsConnection };
// wm_class, when given as "instance/Class", is set on the peer's owner window.
std::unique_ptr<BackgroundProgram> start_peer(const XSession& session, const std::string& program,
                                              const std::string& text, PeerForks forks = PeerForks::No,
                                              const std::string& wm_class = {});

}  // namespace vornic::testing
