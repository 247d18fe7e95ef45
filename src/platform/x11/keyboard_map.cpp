/*
 * Finds the keys that carry a keysym and the modifier bits bound to them, from a symbol table the
 * object owns and a connection it only borrows. keycodes_of is the base of the other lookups, and
 * without a symbol table they find nothing.
 */
#include "keyboard_map.hpp"

#include <xcb/xcb_keysyms.h>

#include <algorithm>

#include "xcb_support.hpp"

namespace vornic::x11 {

KeyboardMap::KeyboardMap(xcb_connection_t* c) : c_(c), symbols_(xcb_key_symbols_alloc(c)) {}

KeyboardMap::~KeyboardMap() {
    if (symbols_) xcb_key_symbols_free(symbols_);
}

std::vector<xcb_keycode_t> KeyboardMap::keycodes_of(xcb_keysym_t keysym) {
    std::vector<xcb_keycode_t> out;
    if (!symbols_) return out;
    Owned<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols_, keysym));
    // The list ends at XCB_NO_SYMBOL. Repeated keycodes are dropped and the order is kept, so
    // keycode_of returns the first one the library reported.
    for (const xcb_keycode_t* k = codes.get(); k && *k != XCB_NO_SYMBOL; ++k)
        if (std::find(out.begin(), out.end(), *k) == out.end()) out.push_back(*k);
    return out;
}

std::optional<xcb_keycode_t> KeyboardMap::keycode_of(xcb_keysym_t keysym) {
    auto codes = keycodes_of(keysym);
    if (codes.empty()) return std::nullopt;
    return codes.front();
}

std::optional<xcb_keycode_t> KeyboardMap::keycode_typing(xcb_keysym_t keysym) {
    if (!symbols_) return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(c_);
    // The counter is an int because an 8-bit keycode would wrap from 255 to 0 and never end the
    // loop. Column 0 is the unshifted symbol of the first group.
    for (int k = setup->min_keycode; k <= setup->max_keycode; ++k)
        if (xcb_key_symbols_get_keysym(symbols_, xcb_keycode_t(k), 0) == keysym) return xcb_keycode_t(k);
    return keycode_of(keysym);
}

uint16_t KeyboardMap::modifier_mask_of(xcb_keysym_t keysym) {
    const auto codes = keycodes_of(keysym);
    if (codes.empty()) return 0;
    Owned<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(c_, xcb_get_modifier_mapping(c_), nullptr));
    if (!map) return 0;
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(map.get());
    const int per = map->keycodes_per_modifier;
    uint16_t mask = 0;
    // The reply holds eight rows of `per` keycodes, one row per modifier bit. With per 4, a match
    // at index 17 lies in row 4 and sets 1 << 4 = 16, the Mod2 bit.
    for (int mod = 0; mod < 8; ++mod)
        for (int i = 0; i < per; ++i)
            if (std::find(codes.begin(), codes.end(), keys[mod * per + i]) != codes.end()) mask |= uint16_t(1u << mod);
    return mask;
}

}  // namespace vornic::x11
