#pragma once

#include <xcb/xcb.h>

#include "xcb_support.hpp"

namespace vornic::x11 {

// The atoms the clipboard services speak, interned once per connection.
struct ClipboardAtoms {
    xcb_atom_t clipboard;
    xcb_atom_t targets;
    xcb_atom_t timestamp;
    xcb_atom_t multiple;
    xcb_atom_t incr;
    xcb_atom_t utf8_string;
    xcb_atom_t text_plain_utf8;
    xcb_atom_t uri_list;
    xcb_atom_t gnome_copied_files;
    xcb_atom_t image_png;
    xcb_atom_t image_bmp;
    xcb_atom_t kde_password_hint;
    xcb_atom_t exclude_from_monitor;
    xcb_atom_t can_include_in_history;
    xcb_atom_t net_wm_pid;
    xcb_atom_t wm_client_leader;
    xcb_atom_t transfer_property;  // where owners put the data we ask for

    static ClipboardAtoms intern(const Connection& conn);
};

}  // namespace vornic::x11
