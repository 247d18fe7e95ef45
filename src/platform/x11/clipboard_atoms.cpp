/*
 * Asks the X connection for the clipboard atoms in one batch and spreads the answers over the
 * fields of a struct. The link between a name and its field is position alone.
 */
#include "clipboard_atoms.hpp"

#include <array>
#include <string_view>

namespace vornic::x11 {

ClipboardAtoms ClipboardAtoms::intern(const Connection& conn) {
    // The order must match the field order of ClipboardAtoms: index 0 fills clipboard and index 16
    // fills transfer_property. All fields have the same type, so two swapped names would still
    // compile and requests would then use the wrong atom. A new atom needs its name, its field and
    // its a[i] at the same place, and a larger array size.
    static constexpr std::array<std::string_view, 17> kNames{"CLIPBOARD",
                                                             "TARGETS",
                                                             "TIMESTAMP",
                                                             "MULTIPLE",
                                                             "INCR",
                                                             "UTF8_STRING",
                                                             "text/plain;charset=utf-8",
                                                             "text/uri-list",
                                                             "x-special/gnome-copied-files",
                                                             "image/png",
                                                             "image/bmp",
                                                             "x-kde-passwordManagerHint",
                                                             "ExcludeClipboardContentFromMonitorProcessing",
                                                             "CanIncludeInClipboardHistory",
                                                             "_NET_WM_PID",
                                                             "WM_CLIENT_LEADER",
                                                             "VORNIC_SELECTION"};
    const auto a = conn.atoms(kNames);
    return ClipboardAtoms{a[0], a[1],  a[2],  a[3],  a[4],  a[5],  a[6],  a[7], a[8],
                          a[9], a[10], a[11], a[12], a[13], a[14], a[15], a[16]};
}

}  // namespace vornic::x11
