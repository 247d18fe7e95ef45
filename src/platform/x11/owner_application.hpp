#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clipboard_atoms.hpp"
#include "xcb_support.hpp"

namespace vornic::x11 {

// Finds the executable behind a selection owner's window: the X server's own record of the owning
// client's process (X-Resource), else the _NET_WM_PID of the window or of its client leader when it
// belongs to this machine.
class OwnerApplication {
public:
    // Without the server's record (use_client_ids false) only the window properties are looked at.
    OwnerApplication(const Connection& conn, const ClipboardAtoms& atoms, bool use_client_ids = true);
    // The file name of the owner's executable; none when any step fails.
    std::optional<std::string> of(xcb_window_t owner) const;
    // The WM_CLASS names of the owner's window, else of its client leader (the window a program's
    // other windows point to); empty when neither has a class.
    std::vector<std::string> window_class(xcb_window_t owner) const;

private:
    std::optional<uint32_t> pid_from_server(xcb_window_t window) const;
    std::optional<uint32_t> pid_from_properties(xcb_window_t window) const;
    std::optional<uint32_t> local_pid_property(xcb_window_t window) const;

    const Connection& conn_;
    const ClipboardAtoms& atoms_;
    bool has_client_ids_ = false;
};

// The last component of /proc/PID/exe; none when the process is gone or cannot be looked at.
std::optional<std::string> executable_name(uint32_t pid);

}  // namespace vornic::x11
